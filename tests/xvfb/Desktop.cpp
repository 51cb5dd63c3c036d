#include "Desktop.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// An X server. Without a window manager the browser places its windows itself and nothing
// frames them.
class X11Desktop : public Desktop {
  public:
    [[nodiscard]] Kind Which() const override { return Kind::X11; }
    [[nodiscard]] QString Name() const override { return QStringLiteral("x11"); }
    [[nodiscard]] QString QtPlatform() const override { return QStringLiteral("xcb"); }

    [[nodiscard]] Window Find(const QString& title) const override {
        const QString id =
            Xdotool({"search", "--onlyvisible", "--name", '^' + title}).section('\n', 0, 0);
        if (id.isEmpty()) {
            return {};
        }
        // "  Absolute upper-left X:  124\n  Absolute upper-left Y:  102\n ... Width: 800\n ...";
        // xdotool's own answer counts a window manager's frame twice.
        const QString info = QString::fromUtf8(Run(QStringLiteral("xwininfo"), {"-id", id}));
        const auto value = [&info](const char* name) {
            bool ok = false;
            const int n = info.section(QLatin1String(name), 1).section('\n', 0, 0).trimmed().toInt(&ok);
            return ok ? std::optional<int>(n) : std::nullopt;
        };
        const auto x = value("Absolute upper-left X:");
        const auto y = value("Absolute upper-left Y:");
        const auto width = value("Width:");
        const auto height = value("Height:");
        if (!x || !y || !width || !height) {
            return {};
        }
        Window window;
        window.area = QRect(*x, *y, *width, *height);
        window.frame = window.area.marginsAdded(FrameExtents(id));
        window.focused = Xdotool({"getwindowfocus"}) == id;
        return window;
    }

    [[nodiscard]] QImage Screen() const override {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }

    [[nodiscard]] QRect Available() const override {
        return QGuiApplication::primaryScreen()->availableGeometry();
    }

  private:
    // What a window manager drew around the window: "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4"
    // (left, right, top, bottom); nothing without one.
    static QMargins FrameExtents(const QString& id) {
        const QStringList extents = QString::fromUtf8(Run(QStringLiteral("xprop"),
                                                          {"-id", id, "_NET_FRAME_EXTENTS"}))
                                        .section(QLatin1Char('='), 1)
                                        .split(QLatin1Char(','));
        if (extents.size() != 4) {
            return {};
        }
        return {extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                extents[1].trimmed().toInt(), extents[3].trimmed().toInt()};
    }
};

// The X server with openbox, a window manager that frames windows with a title bar, maximises
// them and tells their frames (EWMH), as desktops' window managers do.
class OpenboxDesktop : public X11Desktop {
  public:
    OpenboxDesktop() {
        openbox_.setProcessChannelMode(QProcess::ForwardedChannels);
        openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // It manages the screen once it names itself on the root window.
        const bool managing = QTest::qWaitFor(
            [] {
                return Run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .contains("window id");
            },
            10000);
        if (!managing) {
            qWarning("openbox did not start");
        }
    }
    ~OpenboxDesktop() override {
        openbox_.terminate();
        openbox_.waitForFinished();
    }
    OpenboxDesktop(const OpenboxDesktop&) = delete;
    OpenboxDesktop& operator=(const OpenboxDesktop&) = delete;

    [[nodiscard]] QString Name() const override { return QStringLiteral("openbox"); }

  private:
    QProcess openbox_;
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
        const QJsonObject root =
            QJsonDocument::fromJson(Run(QStringLiteral("swaymsg"), {"-t", "get_tree"})).object();
        Window found;
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.value("name").toString().startsWith(title) && node.contains("app_id")) {
                const QJsonObject rect = node.value("rect").toObject();
                const QJsonObject content = node.value("window_rect").toObject();
                found.area = QRect(rect.value("x").toInt() + content.value("x").toInt(),
                                   rect.value("y").toInt() + content.value("y").toInt(),
                                   content.value("width").toInt(), content.value("height").toInt());
                // The container: the window with the title bar and borders sway draws.
                found.frame = QRect(rect.value("x").toInt(), rect.value("y").toInt(),
                                    rect.value("width").toInt(), rect.value("height").toInt());
                found.focused = node.value("focused").toBool();
                found.appId = node.value("app_id").toString();
            }
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue child : node.value(children).toArray()) {
                    walk(child.toObject());
                }
            }
        };
        walk(root);
        return found;
    }

    [[nodiscard]] QRect Available() const override {
        for (const QJsonValue output :
             QJsonDocument::fromJson(Run(QStringLiteral("swaymsg"), {"-t", "get_outputs"}))
                 .array()) {
            if (output[QStringLiteral("name")] == QStringLiteral("X11-1")) {
                const QJsonObject rect = output[QStringLiteral("rect")].toObject();
                return {rect.value("x").toInt(), rect.value("y").toInt(),
                        rect.value("width").toInt(), rect.value("height").toInt()};
            }
        }
        return {};
    }

    [[nodiscard]] QImage Screen() const override {
        // The output that takes the X server's place, uncompressed: quick to take and to read.
        return QImage::fromData(Run(QStringLiteral("grim"), {"-t", "ppm", "-o", "X11-1", "-"}),
                                "PPM");
    }
};

} // namespace

std::unique_ptr<Desktop> Desktop::FromEnvironment() {
    const QByteArray desktop = qgetenv("REAL_WINDOW_DESKTOP");
    if (desktop == "wayland") {
        return std::make_unique<SwayDesktop>();
    }
    if (desktop == "openbox") {
        return std::make_unique<OpenboxDesktop>();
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
