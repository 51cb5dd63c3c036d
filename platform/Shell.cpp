#include "Shell.h"

#include "Identity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <memory>
#include <string>
#include <string_view>

// GIO names a struct member "signals", which Qt's headers have made a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace platform {
namespace {

// The file managers' common D-Bus interface (GNOME Files, Dolphin, Nemo, Caja, Thunar, ...).
constexpr char FileManagerService[] = "org.freedesktop.FileManager1";
constexpr char FileManagerPath[] = "/org/freedesktop/FileManager1";

constexpr char FolderType[] = "inode/directory";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

// Whether a desktop entry would start the browser itself: its own entry, or any entry that runs
// the same program (a copy a user made, an entry a distribution renamed).
bool IsOwn(GAppInfo* app) {
    const char* id = g_app_info_get_id(app);
    if (id != nullptr && id == std::string(identity::AppId) + ".desktop") {
        return true;
    }
    const char* executable = g_app_info_get_executable(app);
    if (executable == nullptr) {
        return false;
    }
    const std::string_view program = executable;
    const auto slash = program.rfind('/');
    return program.substr(slash == std::string_view::npos ? 0 : slash + 1) == identity::ProgramName;
}

// What the desktop would pick from for a folder.
struct FolderHandlers {
    bool includesOwn = false;  // the browser is among them
    GPtr<GAppInfo> firstOther; // the first of them that is not the browser, if any
};

// The programs that take folders as GIO ranks them, by the freedesktop rules for default
// applications that xdg-open follows too: the default first, then every associated one.
FolderHandlers FindFolderHandlers() {
    FolderHandlers found;
    const auto consider = [&found](GAppInfo* app) {
        if (IsOwn(app)) {
            found.includesOwn = true;
        } else if (!found.firstOther) {
            found.firstOther.reset(G_APP_INFO(g_object_ref(app)));
        }
    };
    if (const GPtr<GAppInfo> preferred{g_app_info_get_default_for_type(FolderType, FALSE)}) {
        consider(preferred.get());
    }
    GList* all = g_app_info_get_all_for_type(FolderType);
    for (GList* item = all; item != nullptr; item = item->next) {
        consider(G_APP_INFO(item->data));
    }
    g_list_free_full(all, g_object_unref);
    return found;
}

// Starts `app` on the folder the way its desktop entry says (GIO fills in %f or %u and runs the
// program without a shell, or asks a D-Bus activatable one over the bus).
bool Launch(GAppInfo* app, const std::filesystem::path& absolute) {
    const GPtr<GFile> folder{g_file_new_for_path(absolute.c_str())};
    GList files{folder.get(), nullptr, nullptr};
    GError* error = nullptr;
    const bool launched = g_app_info_launch(app, &files, nullptr, &error) != FALSE;
    if (error != nullptr) {
        qWarning("Cannot start %s on a folder: %s", g_app_info_get_id(app), error->message);
        g_error_free(error);
    }
    return launched;
}

} // namespace

Shell::Shell(QObject* parent) : QObject(parent) {}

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
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenWithoutFileManager(absolute);
        return;
    }
    const QString uri = QString::fromLatin1(LocalUrl(absolute).toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(FileManagerService), QLatin1String(FileManagerPath),
        QLatin1String(FileManagerService), QStringLiteral("ShowFolders"));
    // No startup id: the file manager raises its window as it would for any request.
    call << QStringList{uri} << QString();
    // The user-interface thread never waits for the answer; the default timeout leaves a file
    // manager that the bus starts on demand time to come up, so that a slow start does not end
    // in a second window from the next way.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, absolute, uri](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (answered->isError()) {
                    OpenWithoutFileManager(absolute);
                } else {
                    emit FolderHandedOn(uri, Route::FileManager, {});
                }
            });
}

void Shell::OpenWithoutFileManager(const std::filesystem::path& absolute) {
    const QUrl url = LocalUrl(absolute);
    const QString uri = QString::fromLatin1(url.toEncoded());
    const FolderHandlers handlers = FindFolderHandlers();
    if (!handlers.includesOwn) {
        // The desktop's opener picks among the same programs, and the browser is none of them.
        emit FolderHandedOn(uri, QDesktopServices::openUrl(url) ? Route::Opener : Route::Nobody,
                            {});
        return;
    }
    // The opener would start the browser itself (a user made it the folders' default, say): the
    // folder goes to the next program that shows folders, or nowhere.
    if (GAppInfo* other = handlers.firstOther.get(); other != nullptr && Launch(other, absolute)) {
        emit FolderHandedOn(uri, Route::Handler, QString::fromUtf8(g_app_info_get_id(other)));
        return;
    }
    qWarning("No program but %s takes folders: %s", identity::ProgramName, qUtf8Printable(uri));
    emit FolderHandedOn(uri, Route::Nobody, {});
}

void Shell::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace platform
