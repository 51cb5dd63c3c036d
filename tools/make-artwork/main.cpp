#include "Artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

bool Save(const QDir& out, const char* name, const QImage& picture) {
    const QString path = out.filePath(QLatin1String(name));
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
    QGuiApplication app(argc, argv);

    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    const std::pair<const char*, std::function<QImage()>> pictures[] = {
        {"window.png", artwork::WindowPicture},
        {"panel.png", artwork::PanelPicture},
        {"section-button.png", artwork::SectionButtonPicture},
        {"section-marker.png", artwork::SectionMarkerPicture},
        {"corner.png", artwork::CornerPicture},
        {"scroll-up.png", [] { return artwork::ScrollArrowPicture(true); }},
        {"scroll-down.png", [] { return artwork::ScrollArrowPicture(false); }},
        {"icon-48.png", [] { return artwork::IconPicture(48); }},
        {"icon-64.png", [] { return artwork::IconPicture(64); }},
        {"icon-128.png", [] { return artwork::IconPicture(128); }},
        {"icon-256.png", [] { return artwork::IconPicture(256); }},
    };
    for (const auto& [name, draw] : pictures) {
        if (!Save(out, name, draw())) {
            return 1;
        }
    }
    // The window's artwork again with twice the pixels each way, for a device pixel ratio of 2;
    // Qt reads the ratio from the "@2x" in the name.
    const std::pair<const char*, std::function<QImage()>> doubled[] = {
        {"window@2x.png", [] { return artwork::WindowPictureAt(2); }},
        {"panel@2x.png", [] { return artwork::PanelPictureAt(2); }},
        {"section-button@2x.png", [] { return artwork::SectionButtonPictureAt(2); }},
        {"section-marker@2x.png", [] { return artwork::SectionMarkerPictureAt(2); }},
        {"corner@2x.png", [] { return artwork::CornerPictureAt(2); }},
        {"scroll-up@2x.png", [] { return artwork::ScrollArrowPictureAt(true, 2); }},
        {"scroll-down@2x.png", [] { return artwork::ScrollArrowPictureAt(false, 2); }},
    };
    for (const auto& [name, draw] : doubled) {
        if (!Save(out, name, draw())) {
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
