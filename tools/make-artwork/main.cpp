/*
 * Draws the artwork and writes it to the directory named by the one argument: the window's
 * pictures at two scales, then the icon in four sizes and as SVG. The first file that cannot be
 * written ends the run with 1 and leaves the earlier ones in place; a wrong number of arguments
 * gives 2.
 */
#include "Artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {

// Reports a failure itself, so the caller only has to stop.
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
    if (argc != 2) {
        std::fputs("usage: make-artwork <outdir>\n", stderr);
        return 2;
    }
    // Text is drawn with the font database, which needs an application object but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor loads the platform plugin, so the variable must be set before it.
    QGuiApplication app(argc, argv);

    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the directory itself with any missing parents, and succeeds if it already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-artwork: cannot create %s\n", argv[1]);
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
    for (const int size : {48, 64, 128, 256}) {
        if (!Save(out, "icon-" + std::to_string(size) + ".png", artwork::IconPicture(size))) {
            return 1;
        }
    }
    QFile svg(out.filePath(QStringLiteral("icon.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(artwork::IconSvg()) < 0) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
