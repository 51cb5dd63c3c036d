#pragma once

#include <QAccessible>
#include <QObject>
#include <memory>

namespace platform {

// Whether the program may make things move or blink for their own sake. Not while assistive
// technology is active: a screen reader's user gains nothing from it, and a caption that changes
// twice a second is news to a magnifier or a flat review each time. Nor when the desktop asks for
// no animations: GNOME's "enable-animations" off (org.gnome.desktop.interface), KDE's animation
// speed at instant (AnimationDurationFactor 0 in kdeglobals).
//
// The desktop's settings are read on the thread that makes it (they lie in the user's
// configuration, not on the collection's medium); GNOME's is followed while the program runs, as
// is assistive technology coming and going.
class Motion : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
  public:
    // When GNOME's setting is first read: as the object is made, or at FollowDesktop(). For it GIO
    // loads its modules and schemas and connects to the desktop's settings service: milliseconds
    // and about 2 MB that a window's start-up can do without.
    enum class GnomeRead { Now, Later };

    explicit Motion(QObject* parent = nullptr, GnomeRead gnome = GnomeRead::Now);
    ~Motion() override;

    // Until GNOME's setting is read, it is taken to let things move, as GNOME's default does.
    [[nodiscard]] bool Wanted() const;
    // Reads GNOME's setting, unless it has been read, and follows it from then on; Changed() if
    // that changes Wanted().
    void FollowDesktop();

  signals:
    // Wanted() may have changed.
    void Changed();

  private:
    void accessibilityActiveChanged(bool active) override;
    void DesktopChanged();

    struct Gnome;
    std::unique_ptr<Gnome> gnome_;
    bool kdeInstant_ = false;
};

} // namespace platform
