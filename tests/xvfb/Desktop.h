#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

// The desktop the real-window test runs the browser on: a bare X server, an X server with the
// openbox window manager, or the sway compositor that tests/xvfb/in-sway.sh starts on one. The pointer and the keyboard are the X server's in both
// cases (xdotool): sway takes them as its own input devices, as it would a user's mouse and
// keyboard, and passes them on to its Wayland clients. Screen points are X screen points; sway's
// output with the browser lies at the X screen's place, so they are also sway's layout points.
class Desktop {
  public:
    enum class Kind { X11, Wayland };

    // Chosen by REAL_WINDOW_DESKTOP: "wayland", "openbox" (which starts the window manager and
    // ends it with the desktop), or the bare X server when unset.
    static std::unique_ptr<Desktop> FromEnvironment();

    virtual ~Desktop() = default;

    [[nodiscard]] virtual Kind Which() const = 0;
    // The folder name for this desktop's screenshots and the Qt platform the browser runs on.
    [[nodiscard]] virtual QString Name() const = 0;
    [[nodiscard]] virtual QString QtPlatform() const = 0;

    // Runs before each start of the browser.
    virtual void Prepare() const {}

    struct Window {
        QRect area;  // the client area on the screen; empty when no such window is shown
        QRect frame; // the whole window with what the window system drew around it
        bool focused = false;
        QString appId; // the compositor's application id (Wayland only)
    };
    // The shown window whose title starts with `title`.
    [[nodiscard]] virtual Window Find(const QString& title) const = 0;
    [[nodiscard]] virtual QImage Screen() const = 0;
    // Where windows may lie: the screen the browser shows on, less the panels.
    [[nodiscard]] virtual QRect Available() const = 0;

    void MovePointer(QPoint p) const;
    void Press(int button = 1) const;
    void Release(int button = 1) const;
    void Click(QPoint p, int button = 1, int repeat = 1) const;
    void Key(const QString& name) const;

    // Runs a tool and returns what it printed.
    static QByteArray Run(const QString& program, const QStringList& args);
    static QString Xdotool(const QStringList& args); // its output trimmed
};
