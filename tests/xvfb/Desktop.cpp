/*
 * Finds windows, takes screen pictures and sends input by running command line tools and reading
 * what they print; the X11 screen picture comes from Qt instead. Pointer and keys go through
 * xdotool on both desktops, while Find and Screen differ by desktop. Nothing is remembered between
 * calls, so a caller waiting for a change asks again. A tool that fails without output shows up as
 * an empty Window or a null image, not as an error.
 */
#include "Desktop.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <functional>

namespace {

// A bare X server without a window manager: the browser places its windows itself.
class X11Desktop : public Desktop {
  public:
    [[nodiscard]] Kind Which() const override { return Kind::X11; }
    [[nodiscard]] QString Name() const override { return QStringLiteral("x11"); }
    [[nodiscard]] QString QtPlatform() const override { return QStringLiteral("xcb"); }

    [[nodiscard]] Window Find(const QString& title) const override {
        // xdotool reads the name as a regular expression: '^' ties it to the start of the title,
        // and special characters in `title` act as pattern. When several windows match, the first
        // id printed is used.
        const QString id =
            Xdotool({"search", "--onlyvisible", "--name", '^' + title}).section('\n', 0, 0);
        if (id.isEmpty()) {
            return {};
        }
        // "Window N\n  Position: X,Y (screen: 0)\n  Geometry: WxH"
        const QString geometry = Xdotool({"getwindowgeometry", id});
        // For "Position: 124,102 (screen: 0)" the first cut leaves "124,102 (screen: 0)" and what
        // follows, the second "124,102", and the split "124" and "102".
        const QStringList xy =
            geometry.section(QStringLiteral("Position: "), 1).section(' ', 0, 0).split(',');
        const QStringList wh =
            geometry.section(QStringLiteral("Geometry: "), 1).section('\n', 0, 0).split('x');
        // Splitting an empty string gives one empty part, so a missing label, as when the window
        // closed between the two calls, is caught here.
        if (xy.size() != 2 || wh.size() != 2) {
            return {};
        }
        Window window;
        window.area = QRect(xy[0].toInt(), xy[1].toInt(), wh[0].toInt(), wh[1].toInt());
        window.focused = Xdotool({"getwindowfocus"}) == id;
        return window;
    }

    [[nodiscard]] QImage Screen() const override {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
};

// Sway on the X server (in-sway.sh, sway.config): its output X11-1 shows the X server's screen and
// takes its pointer and keyboard; the headless output HEADLESS-1 beside it holds the focus until
// the test gives it to the browser.
class SwayDesktop : public Desktop {
  public:
    [[nodiscard]] Kind Which() const override { return Kind::Wayland; }
    [[nodiscard]] QString Name() const override { return QStringLiteral("wayland"); }
    [[nodiscard]] QString QtPlatform() const override { return QStringLiteral("wayland"); }

    void Prepare() const override {
        // An earlier test's clicks may have left the focus on the browser's output; each start has
        // to begin from the same state.
        Run(QStringLiteral("swaymsg"), {"focus", "output", "HEADLESS-1"});
    }

    [[nodiscard]] Window Find(const QString& title) const override {
        // Output that is not valid JSON gives an empty object, and the walk then finds nothing.
        const QJsonObject root =
            QJsonDocument::fromJson(Run(QStringLiteral("swaymsg"), {"-t", "get_tree"})).object();
        Window found;
        // The lambda calls itself, so it needs a named type that it can capture by reference.
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            // Outputs and workspaces have names as well; app_id marks the application windows. The
            // walk goes on after a match, so the last one found counts.
            if (node.value("name").toString().startsWith(title) && node.contains("app_id")) {
                const QJsonObject rect = node.value("rect").toObject();
                const QJsonObject content = node.value("window_rect").toObject();
                // window_rect is relative to rect: with rect.x = 122 and window_rect.x = 2 the
                // content starts at 124.
                found.area = QRect(rect.value("x").toInt() + content.value("x").toInt(),
                                   rect.value("y").toInt() + content.value("y").toInt(),
                                   content.value("width").toInt(), content.value("height").toInt());
                found.focused = node.value("focused").toBool();
                found.appId = node.value("app_id").toString();
            }
            // Sway lists floating windows apart from the tiled ones.
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue child : node.value(children).toArray()) {
                    walk(child.toObject());
                }
            }
        };
        walk(root);
        return found;
    }

    [[nodiscard]] QImage Screen() const override {
        // The output that takes the X server's place, uncompressed: quick to take and to read.
        return QImage::fromData(Run(QStringLiteral("grim"), {"-t", "ppm", "-o", "X11-1", "-"}),
                                "PPM");
    }
};

} // namespace

std::unique_ptr<Desktop> Desktop::FromEnvironment() {
    // Any value other than "wayland" selects the bare X server.
    if (qgetenv("REAL_WINDOW_DESKTOP") == "wayland") {
        return std::make_unique<SwayDesktop>();
    }
    return std::make_unique<X11Desktop>();
}

QByteArray Desktop::Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits ten seconds at most. Whatever was printed by then is returned, without a look at the
    // exit code, and a process still running is killed when `p` goes out of scope.
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

QString Desktop::Xdotool(const QStringList& args) {
    return QString::fromUtf8(Run(QStringLiteral("xdotool"), args)).trimmed();
}

void Desktop::MovePointer(QPoint p) const {
    Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

// The button stays down until Release, so pointer moves in between make a drag.
void Desktop::Press(int button) const {
    Xdotool({"mousedown", QString::number(button)});
}

void Desktop::Release(int button) const {
    Xdotool({"mouseup", QString::number(button)});
}

void Desktop::Click(QPoint p, int button, int repeat) const {
    // xdotool clicks wherever the pointer is, so it has to be moved first.
    MovePointer(p);
    // The delay is in milliseconds: a repeat of 2 sends two clicks close enough together to count
    // as a double click.
    Xdotool(
        {"click", "--repeat", QString::number(repeat), "--delay", "60", QString::number(button)});
}

void Desktop::Key(const QString& name) const {
    // `name` may be a combination such as "ctrl+3"; the key goes to whichever window has the
    // focus.
    Xdotool({"key", name});
}
