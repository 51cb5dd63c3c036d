#include "Motion.h"

#include <QSettings>
#include <QStandardPaths>

// GIO names a struct member "signals", which Qt's headers have made a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace platform {

namespace {

// KDE's animation speed: the factor its animations' durations are multiplied by, 0 at "instant".
// The user's kdeglobals first, then the system's, as KDE itself reads them.
bool KdeAnimationsInstant() {
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    for (const QString& file : files) {
        const QSettings globals(file, QSettings::IniFormat);
        const QVariant factor = globals.value(QStringLiteral("KDE/AnimationDurationFactor"));
        if (factor.isValid()) {
            bool ok = false;
            const double value = factor.toDouble(&ok);
            return ok && value <= 0;
        }
    }
    return false;
}

constexpr const char* GnomeSchema = "org.gnome.desktop.interface";
constexpr const char* GnomeKey = "enable-animations";

} // namespace

// GNOME's setting, where its schema is installed: asking for a schema that is not would end the
// program.
struct Motion::Gnome {
    GSettings* settings = nullptr;
    gulong handler = 0;

    explicit Gnome(Motion* owner) {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source != nullptr ? g_settings_schema_source_lookup(source, GnomeSchema, TRUE) : nullptr;
        if (schema == nullptr) {
            return;
        }
        if (g_settings_schema_has_key(schema, GnomeKey)) {
            settings = g_settings_new_full(schema, nullptr, nullptr);
            handler = g_signal_connect(settings, "changed::enable-animations",
                                       G_CALLBACK(&Gnome::OnChanged), owner);
        }
        g_settings_schema_unref(schema);
    }
    ~Gnome() {
        if (settings != nullptr) {
            g_signal_handler_disconnect(settings, handler);
            g_object_unref(settings);
        }
    }
    Gnome(const Gnome&) = delete;
    Gnome& operator=(const Gnome&) = delete;

    [[nodiscard]] bool Off() const {
        return settings != nullptr && g_settings_get_boolean(settings, GnomeKey) == FALSE;
    }

    static void OnChanged(GSettings* /*settings*/, gchar* /*key*/, gpointer owner) {
        static_cast<Motion*>(owner)->DesktopChanged();
    }
};

Motion::Motion(QObject* parent, GnomeRead gnome)
    : QObject(parent), kdeInstant_(KdeAnimationsInstant()) {
    if (gnome == GnomeRead::Now) {
        gnome_ = std::make_unique<Gnome>(this);
    }
    QAccessible::installActivationObserver(this);
}

Motion::~Motion() {
    QAccessible::removeActivationObserver(this);
}

bool Motion::Wanted() const {
    return !QAccessible::isActive() && !(gnome_ && gnome_->Off()) && !kdeInstant_;
}

void Motion::FollowDesktop() {
    if (gnome_) {
        return;
    }
    const bool before = Wanted();
    gnome_ = std::make_unique<Gnome>(this);
    if (Wanted() != before) {
        emit Changed();
    }
}

void Motion::accessibilityActiveChanged(bool /*active*/) {
    emit Changed();
}

void Motion::DesktopChanged() {
    emit Changed();
}

} // namespace platform
