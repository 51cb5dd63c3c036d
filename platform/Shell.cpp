#include "Shell.h"

#include <QDesktopServices>

namespace platform {

void Shell::OpenFolder(const std::filesystem::path& absolute) {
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
    const QString text = QString::fromStdString(bytes);
    if (text.toStdString() != bytes) {
        return QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"), QUrl::StrictMode);
    }
    return QUrl::fromLocalFile(text);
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
