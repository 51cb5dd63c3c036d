#include "Application.h"
#include "Assets.h"
#include "Chooser.h"
#include "CollectionCheck.h"
#include "FolderMedium.h"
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
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    return 2;
}

// What keeps `folder` from being a collection, read through the medium the browser reads.
QString CollectionLacks(const std::filesystem::path& folder, const QString& shown) {
    medium::FolderMedium medium(folder);
    return app::CollectionLacks(medium, shown);
}

// The line for standard error when the folder named on the command line, or else the working
// folder, holds no collection; empty when it does (or is not there, which opening it says).
QString StartFolderRefusal(int argc, char** argv, const QString& collection) {
    const QString lacks = collection.isEmpty()
                              ? CollectionLacks(".", QDir::currentPath())
                              : CollectionLacks(ArgumentBytes(argc, argv, collection), collection);
    return lacks.isEmpty() ? lacks : app::OneLine(lacks);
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
        return Refuse(options.message);
    case app::StartOptions::Action::Run:
        break;
    }
    if (!options.choose) {
        if (const QString refusal = StartFolderRefusal(argc, argv, options.collection);
            !refusal.isEmpty()) {
            return Refuse(refusal);
        }
    }
    if (!options.collection.isEmpty()) {
        const QString error =
            app::EnterFolder(ArgumentBytes(argc, argv, options.collection), options.collection);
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
    app::InstallTranslations(application);
    QGuiApplication::setApplicationDisplayName(app::DisplayName());
    if (options.choose) {
        const QString folder = app::ChooseCollection(
            app::ChooserStartFolder(qEnvironmentVariable("USER"), QDir::homePath(),
                                    [](const QString& path) { return QFileInfo(path).isDir(); }),
            [](const QString& chosen) {
                return CollectionLacks(QFile::encodeName(chosen).toStdString(), chosen);
            });
        if (folder.isEmpty()) {
            return 0;
        }
        const QString error = app::EnterFolder(QFile::encodeName(folder).toStdString(), folder);
        if (!error.isEmpty()) {
            return Refuse(error);
        }
    }
    cb_init_assets();

    TForm1 Form1;
    auto* Form2 = new TForm2(&Form1); // owned by the main window, hidden until a picture is viewed
    Form1.SetViewer(Form2);
    Form1.show();
    return application.exec();
}
