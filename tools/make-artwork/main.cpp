/*
 * Draws a fixed set of pictures into the one folder named on the command line and stops at the
 * first file that cannot be written. The command line is read before Qt starts, so help, version
 * and bad usage are answered without an application object. Then the folder is made, and the
 * window's pictures, the icon PNGs and the SVG are written in that order. Files written before a
 * failure stay in the folder.
 */
#include "Artwork.h"
#include "CommandLine.h"
#include "Identity.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view Name = "make-artwork";
constexpr std::string_view Usage =
    "Usage: make-artwork FOLDER\n"
    "Draws the window's artwork (at scale 1 and 2), the skin's arrows and the program's icon\n"
    "(PNG at 48, 64, 128 and 256 pixels, and SVG) into FOLDER, made when it is not there. The\n"
    "project keeps its output in assets/.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help and ends.\n"
    "  -v, --version  Shows the program's name and version and ends.\n"
    "  --             Ends the options, for a FOLDER whose name starts with \"-\".\n"
    "\n"
    "Exit status: 0 drawn, 1 a file could not be written, 2 bad usage.\n";

// Prints the failed path itself, so that the caller only has to return status 1.
bool Save(const QDir& out, const std::string& name, const QImage& picture) {
    const QString path = out.filePath(QString::fromStdString(name));
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const toolcli::CommandLine line = toolcli::Read(argc, argv, Name, identity::Version, Usage);
    // endStatus stays -1 while the tool is to go on, so the test must let 0 (help or version
    // shown) end it too.
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (line.arguments.size() != 1) {
        return toolcli::BadUsage(Name, "one FOLDER is needed");
    }
    // Text is drawn with the font database, which needs an application object but no screen.
    // Qt reads none of the command line, which has been read above.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to this count, so it must be a variable that lives as long
    // as `app`.
    int applicationArgc = 1;
    QGuiApplication app(applicationArgc, argv);

    const QString folder = QString::fromLocal8Bit(line.arguments.front().c_str());
    const QDir out(folder);
    // Making "." creates the folder itself with any missing parents, and succeeds when it is
    // already there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-artwork: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // The window's artwork, and again with twice the pixels each way for a device pixel ratio of
    // 2: Qt reads the ratio from the "@2x" in the name.
    const std::pair<const char*, std::function<QImage(int)>> scaled[] = {
        {"window", artwork::WindowPictureAt},
        {"panel", artwork::PanelPictureAt},
        {"section-button", artwork::SectionButtonPictureAt},
        {"section-marker", artwork::SectionMarkerPictureAt},
        {"corner", artwork::CornerPictureAt},
        {"scroll-up", [](int scale) { return artwork::ScrollArrowPictureAt(true, scale); }},
        {"scroll-down", [](int scale) { return artwork::ScrollArrowPictureAt(false, scale); }},
    };
    for (const int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? ".png" : "@" + std::to_string(scale) + "x.png";
        for (const auto& [name, draw] : scaled) {
            if (!Save(out, name + suffix, draw(scale))) {
                return 1;
            }
        }
    }
    // These are sizes in pixels, not scales, so the number goes into the name: 48 gives
    // icon-48.png.
    for (const int size : {48, 64, 128, 256}) {
        if (!Save(out, "icon-" + std::to_string(size) + ".png", artwork::IconPicture(size))) {
            return 1;
        }
    }
    QFile svg(out.filePath(QStringLiteral("icon.svg")));
    // When the file does not open, the write is not tried; write() itself reports an error as -1.
    if (!svg.open(QIODevice::WriteOnly) || svg.write(artwork::IconSvg()) < 0) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
