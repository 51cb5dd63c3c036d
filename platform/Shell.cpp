#include "Shell.h"

#include "Encoding.h"
#include "FileLookup.h"

#include <QDesktopServices>

namespace platform {

void Shell::OpenFolder(std::string_view path1251) {
    // The folder itself, even where a file beside it differs from its name only in case.
    const std::filesystem::path here = std::filesystem::current_path();
    const auto folder = catalogue::FindFolder(path1251, here);
    std::filesystem::path absolute =
        std::filesystem::absolute(folder ? *folder : catalogue::HostPath(path1251, here))
            .lexically_normal();
    // "Data/Soft/" names the same folder as "Data/Soft".
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    OpenLocal(absolute);
}

void Shell::OpenWebAddress(const QString& address) {
    const QUrl url = WebUrl(address);
    if (url.isValid()) {
        OpenUrl(url);
    }
}

QUrl Shell::LocalUrl(const std::filesystem::path& absolute) {
    // A path with a name that is not UTF-8 (copied from an old Windows disc) cannot pass through
    // a QString: it goes out percent-encoded byte for byte, which the file manager reads back to
    // the same bytes.
    const std::string& bytes = absolute.native();
    if (!catalogue::Utf16FromUtf8(bytes)) {
        return QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"), QUrl::StrictMode);
    }
    return QUrl::fromLocalFile(QString::fromStdString(absolute.string()));
}

QUrl Shell::WebUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return {};
    }
    return url;
}

void Shell::OpenLocal(const std::filesystem::path& absolute) {
    QDesktopServices::openUrl(LocalUrl(absolute));
}

void Shell::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace platform
