#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

// The X server in DISPLAY as a user and a watcher see it, for timing the real browser: the
// windows a process maps, each drawing into them (the DAMAGE extension tells every area drawn, the
// moment it is drawn), the pixels they show, and keys typed through XTEST as a keyboard types
// them. Everything happens on the caller's thread; Pump reads what the server has said.
class XDesk {
  public:
    using Clock = std::chrono::steady_clock;

    struct Damage {
        Clock::time_point at;
        xcb_window_t window;
        QRect area; // in the window's coordinates
    };
    struct Window {
        xcb_window_t id = 0;
        bool overrideRedirect = false; // a tooltip or a menu, no window of its own
        bool mapped = false;
        QRect geometry;
        pid_t pid = 0; // _NET_WM_PID, once the window has it
    };

    XDesk();
    ~XDesk();
    XDesk(const XDesk&) = delete;
    XDesk& operator=(const XDesk&) = delete;

    // Why the server cannot serve (no DISPLAY, no DAMAGE or XTEST); empty when it can.
    [[nodiscard]] const std::string& Error() const { return error_; }

    // Reads what the server says until `until`.
    void Pump(Clock::time_point until);
    void PumpFor(Clock::duration length) { Pump(Clock::now() + length); }

    // The windows of the process `pid` that are mapped now and are windows of their own (no
    // tooltip), in the order they were made.
    [[nodiscard]] std::vector<Window> MappedOf(pid_t pid);
    // Every drawing into a window since the last ClearDamage, in the order it came.
    [[nodiscard]] const std::vector<Damage>& Damages() const { return damage_; }
    void ClearDamage() { damage_.clear(); }

    // What `area` of `window` shows; a null image when it cannot be read.
    [[nodiscard]] QImage Grab(xcb_window_t window, QRect area);
    [[nodiscard]] QImage GrabScreen();

    // A key pressed and released (an X keysym: 0xff54 Down, 0xff0d Return), to the focus.
    void Key(unsigned keysym);
    void Focus(xcb_window_t window);
    // The pointer out of the way, in the screen's bottom right corner.
    void PointerAway();

  private:
    void Handle(xcb_generic_event_t* event, Clock::time_point at);
    void Watch(xcb_window_t id, bool overrideRedirect);
    [[nodiscard]] pid_t PidOf(xcb_window_t id);
    [[nodiscard]] xcb_keycode_t KeycodeOf(unsigned keysym);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::uint8_t damageEvent_ = 0; // the DAMAGE extension's first event
    std::map<xcb_window_t, Window> windows_;
    std::vector<xcb_window_t> order_;
    std::vector<Damage> damage_;
    std::map<unsigned, xcb_keycode_t> keycodes_;
    std::string error_;
};
