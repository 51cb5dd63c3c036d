#include "Application.h"
#include "Assets.h"
#include "Chooser.h"
#include "CollectionCheck.h"
#include "Medium.h"
#include "StartOptions.h"
#include "Translations.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

// The folder argument's own bytes, so that a name that is no UTF-8 is still found.
std::filesystem::path ArgumentBytes(int argc, char** argv, const QString& text) {
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == text) {
            return argv[i];
        }
    }
    return QFile::encodeName(text).toStdString();
}

int Refuse(const QString& line) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(app::OneLine(line)));
    return 2;
}

// The program leaves the working folder it was started in, which may be on the disc: a working
// folder there would keep the disc busy, and the user could not eject it while the browser runs.
// Every path of the collection is the medium's own from here on.
void LeaveWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before anything needs a screen: --help, --version and a folder
    // that is not there or holds no collection are answered without a display and without a
    // window, in the user's language, by an application object that needs no display.
    int consoleArgc = 1;
    std::optional<QCoreApplication> console(std::in_place, consoleArgc, argv);
    app::InstallTranslations(*console);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const app::StartOptions options = app::ParseCommandLine(arguments);
    switch (options.action) {
    case app::StartOptions::Action::Help:
    case app::StartOptions::Action::Version:
        std::fputs(qUtf8Printable(options.message), stdout);
        return 0;
    case app::StartOptions::Action::Fail:
        std::fprintf(stderr, "%s\n", qUtf8Printable(options.message));
        return 2;
    case app::StartOptions::Action::Run:
        break;
    }
    // The collection: the folder or disc image given, else the working folder, unless the user
    // is to choose it.
    std::shared_ptr<medium::Medium> collection;
    if (!options.choose) {
        const bool given = !options.collection.isEmpty();
        const QString error = app::OpenCollection(
            given ? ArgumentBytes(argc, argv, options.collection) : std::filesystem::path("."),
            given ? options.collection : QDir::currentPath(), collection);
        if (!error.isEmpty()) {
            return Refuse(error);
        }
    }
    console.reset();

    // Qt's own options are not read: the command line has been read above, and a COLLECTION
    // named like one of them must not be taken for it. The environment (QT_QPA_PLATFORM, ...)
    // serves instead.
    int applicationArgc = 1;
    platform::Application application(applicationArgc, argv);
    application.EndOnTerminationSignals();
    app::InstallTranslations(application);
    QGuiApplication::setApplicationDisplayName(app::DisplayName());
    if (options.choose) {
        const QString chosen = app::ChooseCollection(
            app::ChooserStartFolder(qEnvironmentVariable("USER"), QDir::homePath(),
                                    [](const QString& path) { return QFileInfo(path).isDir(); }),
            [&collection](const QString& path) {
                return app::OpenCollection(QFile::encodeName(path).toStdString(), path,
                                           collection);
            });
        if (chosen.isEmpty()) {
            return 0;
        }
    }
    LeaveWorkingFolder();
    cb_init_assets();

    TForm1 Form1(collection);
    auto* Form2 = new TForm2(&Form1); // owned by the main window, hidden until a picture is viewed
    Form1.SetViewer(Form2);
    Form1.show();
    return application.exec();
}
