#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

class QDBusVariant;
class QVariant;

namespace platform {

// Whether the program may make things move or blink for their own sake. Not while assistive
// technology is active: a screen reader's user gains nothing from it, and a caption that changes
// twice a second is news to a magnifier or a flat review each time. Nor when the desktop asks for
// no animations: GNOME's "enable-animations" off (org.gnome.desktop.interface), KDE's animation
// speed at instant (AnimationDurationFactor 0 in the KDE group of kdeglobals).
//
// The desktop's settings come from the desktop's settings portal (org.freedesktop.portal.Settings
// on the session bus), which every desktop of this kind runs and which tells of a change: asked
// without waiting, so that nothing of the user interface waits for it, and followed while the
// program runs. Where no portal answers, KDE's own file is read, once, as the object is made
// (before the window's first frame: it lies in the user's configuration, not on the collection's
// medium). Assistive technology coming and going is followed too.
class Motion : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
  public:
    explicit Motion(QObject* parent = nullptr);
    ~Motion() override;

    [[nodiscard]] bool Wanted() const;

  signals:
    // Wanted() may have changed.
    void Changed();

  private slots:
    // D-Bus signals are connected by name: the portal's SettingChanged.
    void PortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void accessibilityActiveChanged(bool active) override;
    void AskPortal(const QString& group, const QString& key);
    // A setting as the portal gives it; true when it is one that counts.
    bool Take(const QString& group, const QString& key, const QVariant& value);

    bool gnomeOff_ = false;
    bool kdeInstant_ = false;
};

} // namespace platform
