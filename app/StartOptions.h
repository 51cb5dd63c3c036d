#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

// What the command line asks of the program. It is decided before the application object exists,
// so that --help, --version and a bad folder are answered without a display and without a window.
namespace app {

struct StartOptions {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    // The collection's root folder as given; empty: the working folder, or the chooser.
    QString collection;
    // --choose and no COLLECTION: ask for the folder. With a COLLECTION the chooser is not needed
    // (the desktop entry passes both: the chooser serves only a start without a folder).
    bool choose = false;
    // Help and Version: the text for standard output. Fail: the one line for standard error.
    QString message;
};

// `arguments` as in argv, the program's own path first. Its texts are in the user's language
// once the application object has its translations (InstallTranslations).
[[nodiscard]] StartOptions ParseCommandLine(const QStringList& arguments);

// `text` as a line for standard error: led by the program's name, and one line whatever a
// folder's name in it holds.
[[nodiscard]] QString OneLine(QString text);

// Whether `folder` can be the collection's root: the message for the user when it is not there or
// is no folder; empty otherwise, also for a folder that cannot be read right now (the browser
// waits for it). `shown` is the folder as the user gave it, for the message.
[[nodiscard]] QString CheckFolder(const std::filesystem::path& folder, const QString& shown);

// Where the folder chooser opens: where removable media are mounted for `user` (/media/USER, as
// udisks does on Debian, then /run/media/USER, as it does elsewhere) when that folder exists,
// else `home`.
[[nodiscard]] QString ChooserStartFolder(const QString& user, const QString& home,
                                         const std::function<bool(const QString&)>& isFolder);

} // namespace app
