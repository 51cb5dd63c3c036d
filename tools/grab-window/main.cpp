#include "CommandLine.h"
#include "Identity.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view Name = "grab-window";
constexpr std::string_view Usage =
    "Usage: grab-window WINDOW-ID OUT.png\n"
    "Saves what the X window WINDOW-ID (decimal, or hexadecimal with 0x) shows as the PNG file\n"
    "OUT.png, once its picture has stopped changing. It makes the README's screenshot under\n"
    "Xvfb (scripts/screenshot.sh).\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help and ends.\n"
    "  -v, --version  Shows the program's name and version and ends.\n"
    "  --             Ends the options, for an OUT.png whose name starts with \"-\".\n"
    "\n"
    "Exit status: 0 saved, 1 the window could not be grabbed or saved, 2 bad usage.\n";

} // namespace

// Saves what an X window shows as a PNG once its picture has stopped changing. It makes the
// README's screenshot under Xvfb (scripts/screenshot.sh), where no other grabber need be installed.
int main(int argc, char** argv) {
    const toolcli::CommandLine line = toolcli::Read(argc, argv, Name, identity::Version, Usage);
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (line.arguments.size() != 2) {
        return toolcli::BadUsage(Name, "WINDOW-ID and OUT.png are needed");
    }
    const char* id = line.arguments[0].c_str();
    const QString out = QString::fromLocal8Bit(line.arguments[1].c_str());
    // Qt reads none of the command line, which has been read above.
    int applicationArgc = 1;
    QGuiApplication app(applicationArgc, argv);
    bool ok = false;
    const WId window = QString::fromLocal8Bit(id).toULongLong(&ok, 0);
    if (!ok) {
        return toolcli::BadUsage(Name, std::string("not a window id: ") + id);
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
    if (last.isNull() || !last.save(out, "PNG")) {
        std::fprintf(stderr, "grab-window: cannot grab window %s into %s\n", id, qPrintable(out));
        return 1;
    }
    return 0;
}
