#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

// Saves what an X window shows as a PNG once its picture has stopped changing. It makes the
// README's screenshot under Xvfb (scripts/screenshot.sh), where no other grabber need be installed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: grab-window WINDOW-ID OUT.png\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    if (!ok) {
        std::fprintf(stderr, "grab-window: not a window id: %s\n", argv[1]);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage last;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QImage now = screen->grabWindow(window).toImage();
        if (!now.isNull() && now == last) {
            break;
        }
        last = now;
        QThread::msleep(300);
    }
    if (last.isNull() || !last.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grab-window: cannot grab window %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
