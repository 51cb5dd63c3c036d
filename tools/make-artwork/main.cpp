#include "Artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <utility>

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
        const QString path = out.filePath(QLatin1String(name));
        if (!draw().save(path, "PNG")) {
            std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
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
