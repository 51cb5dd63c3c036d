/*
 * Connects to the X server and keeps a record of the top-level windows made from then on, with the
 * areas drawn into them. The constructor selects the root's events; after that Pump reads the
 * event queue and passes each event to Handle, which updates windows_, order_ and damage_. Nothing
 * new enters these between calls of Pump, so a caller pumps first and asks MappedOf or Damages
 * afterwards. Grab and PidOf wait for replies of their own, while Focus and PointerAway just send
 * and flush. Error must be empty before the server is used, since screen_ may otherwise still be
 * null.
 */
#include "XDesk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xtest.h>

namespace {

// A reply of the server, freed when it goes.
template <typename Reply> struct Freed {
    // Takes over a reply that XCB allocated with malloc. Null, which XCB returns for a failed
    // request, is fine: free ignores it and the bool test reports it.
    explicit Freed(Reply* r) : reply(r) {}
    Reply* reply;
    ~Freed() { std::free(reply); }
    // A copy would free the same reply twice.
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 has the server create the atom if it does not exist yet, so a missing name is no
    // failure.
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

XDesk::XDesk() {
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for. The
    // destructor disconnects that object too.
    if (xcb_connection_has_error(connection_) != 0) {
        error_ = "cannot connect to the X server in DISPLAY";
        return;
    }
    // The setup data and the extension data below belong to the connection, so neither is freed
    // here.
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (damage == nullptr || damage->present == 0 || xtest == nullptr || xtest->present == 0) {
        error_ = "the X server lacks DAMAGE or XTEST";
        return;
    }
    damageEvent_ = damage->first_event;
    // DAMAGE wants the version negotiated before its other requests, so this precedes any
    // xcb_damage_create. Only the exchange matters; the reply is dropped.
    std::free(xcb_damage_query_version_reply(connection_,
                                             xcb_damage_query_version(connection_, 1, 1), nullptr));
    // Every window made at the top, the moment it is made, so that its first drawing is seen.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
}

XDesk::~XDesk() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

// Starts a fresh record for the window. A pid left from an earlier window of the same id would
// credit the new one to the wrong process, and an id twice in order_ would make MappedOf return it
// twice.
void XDesk::Watch(xcb_window_t id, bool overrideRedirect) {
    // The server gives a client that comes after one that has gone the same ids.
    std::erase(order_, id);
    Window& window = windows_[id];
    window = Window{};
    window.id = id;
    window.overrideRedirect = overrideRedirect;
    order_.push_back(id);
    // At the raw level each drawing is reported without the client having to subtract the damage
    // already seen. The request is flushed at once because drawing done before it reaches the
    // server is not reported.
    xcb_damage_create(connection_, xcb_generate_id(connection_), id,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
}

void XDesk::Handle(xcb_generic_event_t* event, Clock::time_point at) {
    // The top bit marks an event that a client sent with SendEvent; masking it leaves the plain
    // type.
    const std::uint8_t type = event->response_type & 0x7f;
    // The server assigns the extension's event numbers at run time, so this cannot be a case label
    // below.
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        damage_.push_back(
            Damage{at, notify->drawable,
                   QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height)});
        return;
    }
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
        Watch(created->window, created->override_redirect != 0);
        // Watch has just replaced the record, so the geometry can only be filled in after it.
        windows_[created->window].geometry =
            QRect(created->x, created->y, created->width, created->height);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (auto found = windows_.find(configured->window); found != windows_.end()) {
            found->second.geometry =
                QRect(configured->x, configured->y, configured->width, configured->height);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (auto found = windows_.find(mapped->window); found != windows_.end()) {
            found->second.mapped = true;
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmapped = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (auto found = windows_.find(unmapped->window); found != windows_.end()) {
            found->second.mapped = false;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        windows_.erase(destroyed->window);
        std::erase(order_, destroyed->window);
        break;
    }
    default:
        break; // errors for windows already gone, among others
    }
}

// Empties the queue before looking at the clock, so a deadline already past still handles what has
// arrived. Events are stamped when they are read here, not when the server made them: a caller
// that stays away from Pump gets late times in damage_.
void XDesk::Pump(Clock::time_point until) {
    if (!error_.empty()) {
        return;
    }
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            Handle(event, Clock::now());
            std::free(event);
        }
        // The cast drops fractions: with 2.7 ms left, poll waits up to 2 ms, and a remainder of
        // 0.7 ms counts as 0 and ends the call slightly early.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
}

pid_t XDesk::PidOf(xcb_window_t id) {
    // An atom keeps its value for the server's lifetime, so it is asked for once.
    static const xcb_atom_t NetWmPid = Atom(connection_, "_NET_WM_PID");
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, NetWmPid, XCB_ATOM_CARDINAL, 0, 1),
        nullptr)};
    // A property that is missing or of another type comes back with no value, and so gives 0,
    // which MappedOf takes as not known yet.
    if (!reply || xcb_get_property_value_length(reply.reply) < 4) {
        return 0;
    }
    return static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply.reply)));
}

std::vector<XDesk::Window> XDesk::MappedOf(pid_t pid) {
    std::vector<Window> found;
    for (const xcb_window_t id : order_) {
        auto window = windows_.find(id);
        if (window == windows_.end() || !window->second.mapped || window->second.overrideRedirect) {
            continue;
        }
        // Only a pid that was found is kept. A client may set the property after making its
        // window, so 0 is asked for again on the next call.
        if (window->second.pid == 0) {
            window->second.pid = PidOf(id);
        }
        if (window->second.pid == pid) {
            found.push_back(window->second);
        }
    }
    return found;
}

QImage XDesk::Grab(xcb_window_t window, QRect area) {
    const Freed<xcb_get_image_reply_t> reply{xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                      static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), ~0u),
        nullptr)};
    // Format_RGB32 needs four bytes a pixel, so 200 x 150 must bring at least 120,000 bytes. An
    // area reaching outside the window makes the server refuse, which leaves the reply null.
    if (!reply || reply->depth != 24 ||
        xcb_get_image_data_length(reply.reply) < area.width() * area.height() * 4) {
        return {};
    }
    // This QImage only wraps the reply's buffer, which is freed on return; copy() gives the result
    // pixels of its own.
    return QImage(xcb_get_image_data(reply.reply), area.width(), area.height(),
                  QImage::Format_RGB32)
        .copy();
}

QImage XDesk::GrabScreen() {
    return Grab(screen_->root, QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels));
}

xcb_keycode_t XDesk::KeycodeOf(unsigned keysym) {
    if (const auto known = keycodes_.find(keysym); known != keycodes_.end()) {
        return known->second;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycodes start at 8 or above, so the count is at most 248 and fits the byte. For the same
    // reason 0 can stand for no key found.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const Freed<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr)};
    xcb_keycode_t code = 0;
    if (reply) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.reply);
        const int per = reply->keysyms_per_keycode;
        // The reply holds one row of `per` keysyms for each keycode. With 7 a row and a lowest
        // keycode of 8, a match at index 23 is row 3, thus keycode 11. The break leaves only the
        // inner loop; the test of code ends the outer one.
        for (int k = 0; k < count && code == 0; ++k) {
            for (int i = 0; i < per; ++i) {
                if (syms[k * per + i] == keysym) {
                    code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                    break;
                }
            }
        }
    }
    // A failed search is remembered as well, so a later change of the keyboard mapping goes
    // unnoticed.
    keycodes_[keysym] = code;
    return code;
}

void XDesk::Key(unsigned keysym) {
    const xcb_keycode_t code = KeycodeOf(keysym);
    // For XTEST the time is a delay, and XCB_CURRENT_TIME is 0: press and release follow each
    // other at once.
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}

void XDesk::Focus(xcb_window_t window) {
    // If the window later stops being viewable, the focus passes to its parent. The window must be
    // viewable now, or the server refuses the request.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void XDesk::PointerAway() {
    // With no source window the move is unconditional, and the root as destination makes the
    // coordinates absolute. They count from 0, so a width of 1920 ends at 1919.
    xcb_warp_pointer(connection_, XCB_NONE, screen_->root, 0, 0, 0, 0,
                     static_cast<std::int16_t>(screen_->width_in_pixels - 1),
                     static_cast<std::int16_t>(screen_->height_in_pixels - 1));
    xcb_flush(connection_);
}
