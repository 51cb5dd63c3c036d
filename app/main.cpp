#include "Application.h"
#include "Assets.h"
#include "FolderMedium.h"
#include "StartOptions.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>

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

// The collection's medium at `root`, which is made absolute first. The program then leaves the
// working folder it was started in, which may be on the disc: a working folder there would keep
// the disc busy, and the user could not eject it while the browser runs.
std::shared_ptr<medium::Medium> OpenCollection(const std::filesystem::path& root) {
    auto medium = std::make_shared<medium::FolderMedium>(root);
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    return medium;
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before anything needs a screen: --help, --version and a folder
    // that is not there are answered without a display and without a window.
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
    std::filesystem::path root = ".";
    if (!options.collection.isEmpty()) {
        root = ArgumentBytes(argc, argv, options.collection);
        const QString error = app::CheckFolder(root, options.collection);
        if (!error.isEmpty()) {
            return Refuse(error);
        }
    }

    // Qt's own options are not read: the command line has been read above, and a COLLECTION
    // named like one of them must not be taken for it. The environment (QT_QPA_PLATFORM, ...)
    // serves instead.
    int applicationArgc = 1;
    platform::Application application(applicationArgc, argv);
    if (options.choose) {
        const QString folder = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("Choose the collection's folder"),
            app::ChooserStartFolder(qEnvironmentVariable("USER"), QDir::homePath(),
                                    [](const QString& path) { return QFileInfo(path).isDir(); }));
        if (folder.isEmpty()) {
            return 0;
        }
        root = QFile::encodeName(folder).toStdString();
        const QString error = app::CheckFolder(root, folder);
        if (!error.isEmpty()) {
            return Refuse(error);
        }
    }
    cb_init_assets();

    TForm1 Form1(OpenCollection(root));
    auto* Form2 = new TForm2(&Form1); // owned by the main window, hidden until a picture is viewed
    Form1.SetViewer(Form2);
    Form1.show();
    return application.exec();
}
