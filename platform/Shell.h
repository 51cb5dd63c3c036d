#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>

namespace platform {

// The desktop's "open": a folder in the file manager, a web address in the browser.
// Fire-and-forget; the result is not looked at. Tests put a recording double in its place.
// Nothing here ever builds a command line.
class Shell {
  public:
    virtual ~Shell() = default;
    // A local folder, absolute (the caller has found it on the collection's medium): handed out
    // as a local file, never as text a desktop could read as a URL or command.
    void OpenFolder(const std::filesystem::path& absolute);
    // Only http and https addresses with a host go out; anything else is ignored.
    void OpenWebAddress(const QString& address);

    // The file:// URL under which a local path is handed to the desktop.
    [[nodiscard]] static QUrl LocalUrl(const std::filesystem::path& absolute);
    // The address as it would go out, or an invalid URL when it is refused.
    [[nodiscard]] static QUrl WebUrl(const QString& address);

  protected:
    virtual void OpenLocal(const std::filesystem::path& absolute);
    virtual void OpenUrl(const QUrl& url);
};

} // namespace platform
