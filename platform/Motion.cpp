#include "Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// The two settings, as the portal names them: GNOME's from its schema, KDE's from the group of
// kdeglobals.
const QString GnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString GnomeKey = QStringLiteral("enable-animations");
const QString KdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString KdeKey = QStringLiteral("AnimationDurationFactor");

// KDE's animation speed: the factor its animations' durations are multiplied by, 0 at "instant".
bool Instant(const QVariant& factor) {
    bool ok = false;
    const double value = factor.toDouble(&ok);
    return ok && value <= 0;
}

// KDE's own file, the user's first, then the system's, as KDE itself reads them.
bool KdeFileSaysInstant() {
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                                        QStringLiteral("kdeglobals"));
    for (const QString& file : files) {
        const QSettings globals(file, QSettings::IniFormat);
        const QVariant factor = globals.value(QStringLiteral("KDE/") + KdeKey);
        if (factor.isValid()) {
            return Instant(factor);
        }
    }
    return false;
}

// The portal's value: older portals wrap it in a second variant.
QVariant Unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

} // namespace

Motion::Motion(QObject* parent) : QObject(parent), kdeInstant_(KdeFileSaysInstant()) {
    QAccessible::installActivationObserver(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(PortalService, PortalPath, PortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(PortalSettingChanged(QString, QString, QDBusVariant)));
    AskPortal(GnomeGroup, GnomeKey);
    AskPortal(KdeGroup, KdeKey);
}

Motion::~Motion() {
    QAccessible::removeActivationObserver(this);
}

bool Motion::Wanted() const {
    return !QAccessible::isActive() && !gnomeOff_ && !kdeInstant_;
}

void Motion::AskPortal(const QString& group, const QString& key) {
    QDBusMessage read =
        QDBusMessage::createMethodCall(PortalService, PortalPath, PortalSettings, QStringLiteral("Read"));
    read << group << key;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answered;
                // No portal, or a desktop that does not have the setting: nothing asked of us.
                if (!reply.isError() && Take(group, key, reply.value().variant())) {
                    emit Changed();
                }
            });
}

void Motion::PortalSettingChanged(const QString& group, const QString& key,
                                  const QDBusVariant& value) {
    if (Take(group, key, value.variant())) {
        emit Changed();
    }
}

bool Motion::Take(const QString& group, const QString& key, const QVariant& value) {
    const QVariant setting = Unwrapped(value);
    if (group == GnomeGroup && key == GnomeKey) {
        gnomeOff_ = setting.isValid() && !setting.toBool();
        return true;
    }
    if (group == KdeGroup && key == KdeKey) {
        kdeInstant_ = Instant(setting);
        return true;
    }
    return false;
}

void Motion::accessibilityActiveChanged(bool /*active*/) {
    emit Changed();
}

} // namespace platform
