#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <filesystem>

namespace platform {

// The desktop's "open": a folder in the file manager, a web address in the browser.
// Fire-and-forget for the caller; the result is only announced, never waited for. Tests put a
// recording double in its place. Nothing here ever builds a command line.
class Shell : public QObject {
    Q_OBJECT
  public:
    // Who a folder was handed to.
    enum class Route {
        FileManager, // the session's file manager, over D-Bus
        Opener,      // the desktop's opener (xdg-open and its kin)
        Handler,     // another program that shows folders, started here
        Nobody,      // no program but the browser itself would take it
    };
    Q_ENUM(Route)

    explicit Shell(QObject* parent = nullptr);

    // A local folder, absolute (the caller has found it on the collection's medium): handed out
    // as a local file, never as text a desktop could read as a URL or command. The session's
    // file manager is asked first; the browser never opens a folder with itself.
    void OpenFolder(const std::filesystem::path& absolute);
    // Only http and https addresses with a host go out; anything else is ignored.
    void OpenWebAddress(const QString& address);

    // The file:// URL under which a local path is handed to the desktop.
    [[nodiscard]] static QUrl LocalUrl(const std::filesystem::path& absolute);
    // The address as it would go out, or an invalid URL when it is refused.
    [[nodiscard]] static QUrl WebUrl(const QString& address);

  signals:
    // A folder (its file:// URI) has gone out by `route`; `handler` is the desktop file id of the
    // program started for Route::Handler.
    void FolderHandedOn(const QString& uri, platform::Shell::Route route, const QString& handler);

  protected:
    virtual void OpenLocal(const std::filesystem::path& absolute);
    virtual void OpenUrl(const QUrl& url);

  private:
    // Where no file manager answers on the session bus.
    void OpenWithoutFileManager(const std::filesystem::path& absolute);
};

} // namespace platform
