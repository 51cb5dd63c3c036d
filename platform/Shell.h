#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <string_view>

namespace platform {

// The desktop's "open": a folder in the file manager, a web address in the browser.
// Fire-and-forget; the result is not looked at. Tests put a recording double in its place.
class Shell {
public:
    virtual ~Shell() = default;
    // A collection path text (Windows-1251): resolved by the file lookup to an absolute local
    // path and handed out as a local file, never as text a desktop could read as a URL or command.
    void OpenFolder(std::string_view path1251);
    // Only http and https addresses go out; anything else is ignored.
    void OpenWebAddress(const QString& address);

protected:
    virtual void OpenLocal(const std::filesystem::path& absolute);
    virtual void OpenUrl(const QUrl& url);
};

} // namespace platform
