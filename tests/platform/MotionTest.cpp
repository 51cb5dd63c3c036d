#include "Motion.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// Whether the desktop lets the program blink, as the desktop's settings portal tells it on a
// session bus of the test's own (run under dbus-run-session), and KDE's kdeglobals where no portal
// answers, in a configuration folder of the test's own.
namespace {

// The desktop's settings portal as xdg-desktop-portal serves it: Read of a group and key, a
// "not found" error for a setting it does not have, and SettingChanged when one changes. Served
// on a connection of its own, as another process would.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* Path = "/org/freedesktop/portal/desktop";

    StandInPortal() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "portal")) {}
    ~StandInPortal() override {
        bus_.unregisterObject(QLatin1String(Path));
        bus_.unregisterService(QLatin1String(Service));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    [[nodiscard]] bool Serve() {
        return bus_.registerObject(QLatin1String(Path), this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(QLatin1String(Service));
    }
    void Set(const QString& group, const QString& key, const QVariant& value) {
        settings_[group + '/' + key] = value;
    }
    // Older portals give a value in a second variant.
    void WrapTwice() { wrapTwice_ = true; }
    void Change(const QString& group, const QString& key, const QVariant& value) {
        Set(group, key, value);
        QDBusMessage changed = QDBusMessage::createSignal(
            QLatin1String(Path), QStringLiteral("org.freedesktop.portal.Settings"),
            QStringLiteral("SettingChanged"));
        changed << group << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(changed);
    }

  public slots:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message) {
        const auto found = settings_.constFind(group + '/' + key);
        if (found == settings_.constEnd()) {
            message.setDelayedReply(true); // the error is the only answer
            bus_.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found")));
            return {};
        }
        return wrapTwice_ ? QDBusVariant(QVariant::fromValue(QDBusVariant(*found)))
                          : QDBusVariant(*found);
    }

  private:
    QDBusConnection bus_;
    QHash<QString, QVariant> settings_;
    bool wrapTwice_ = false;
};

const QString Gnome = QStringLiteral("org.gnome.desktop.interface");
const QString GnomeKey = QStringLiteral("enable-animations");
const QString Kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString KdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

class MotionTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void portalSettings_data();
    void portalSettings();
    void changesFollowed();
    void kdeFileWhereNoPortalAnswers_data();
    void kdeFileWhereNoPortalAnswers();

  private:
    void WriteKde(const QString& factor);

    QTemporaryDir config_;
};

void MotionTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
}

void MotionTest::init() {
    QFile::remove(config_.filePath(QStringLiteral("kdeglobals")));
}

// KDE's global settings as System Settings writes them, with groups beside the one that counts.
void MotionTest::WriteKde(const QString& factor) {
    QFile globals(config_.filePath(QStringLiteral("kdeglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each case's file differs in size from the others': QSettings takes a file of the same size
    // and time as one it has read for that one.
    globals.write("[General]\nColorScheme=BreezeDark\nCase=" + QByteArray(QTest::currentDataTag()) +
                  "\n\n[KDE]\nAnimationDurationFactor=" + factor.toLatin1() +
                  "\nLookAndFeelPackage=org.kde.breeze.desktop\n");
}

void MotionTest::portalSettings_data() {
    QTest::addColumn<QVariant>("gnome"); // enable-animations; invalid: the portal has none
    QTest::addColumn<QVariant>("kde");   // AnimationDurationFactor; invalid: none
    QTest::addColumn<bool>("wrapTwice");
    QTest::addColumn<bool>("wanted");
    const QVariant none;
    QTest::newRow("GNOME animations on") << QVariant(true) << none << false << true;
    QTest::newRow("GNOME animations off") << QVariant(false) << none << false << false;
    QTest::newRow("GNOME off, an older portal") << QVariant(false) << none << true << false;
    QTest::newRow("KDE at instant") << none << QVariant(0.0) << false << false;
    QTest::newRow("KDE slower") << none << QVariant(2.0) << false << true;
    QTest::newRow("KDE faster, not instant") << none << QVariant(0.25) << false << true;
    QTest::newRow("KDE instant, an older portal") << none << QVariant(0.0) << true << false;
    QTest::newRow("a portal with neither") << none << none << false << true;
}

void MotionTest::portalSettings() {
    QFETCH(QVariant, gnome);
    QFETCH(QVariant, kde);
    QFETCH(bool, wrapTwice);
    QFETCH(bool, wanted);
    StandInPortal portal;
    if (gnome.isValid()) {
        portal.Set(Gnome, GnomeKey, gnome);
    }
    if (kde.isValid()) {
        portal.Set(Kde, KdeKey, kde);
    }
    if (wrapTwice) {
        portal.WrapTwice();
    }
    QVERIFY(portal.Serve());

    platform::Motion motion;
    QVERIFY(motion.Wanted()); // until the portal answers, which nothing waits for
    QSignalSpy changed(&motion, &platform::Motion::Changed);
    QTRY_COMPARE(changed.count(), (gnome.isValid() ? 1 : 0) + (kde.isValid() ? 1 : 0));
    QCOMPARE(motion.Wanted(), wanted);
}

void MotionTest::changesFollowed() {
    StandInPortal portal;
    portal.Set(Gnome, GnomeKey, true);
    QVERIFY(portal.Serve());
    platform::Motion motion;
    QSignalSpy changed(&motion, &platform::Motion::Changed);
    QVERIFY(changed.wait());
    QVERIFY(motion.Wanted());

    portal.Change(Gnome, GnomeKey, false);
    QVERIFY(changed.wait());
    QVERIFY(!motion.Wanted());
    portal.Change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"),
                  QStringLiteral("Adwaita"));
    portal.Change(Kde, KdeKey, 0.0);
    QVERIFY(changed.wait());
    QCOMPARE(changed.count(), 3); // the theme is none of its business
    portal.Change(Gnome, GnomeKey, true);
    QVERIFY(changed.wait());
    QVERIFY(!motion.Wanted()); // KDE's still says instant
    portal.Change(Kde, KdeKey, 1.0);
    QVERIFY(changed.wait());
    QVERIFY(motion.Wanted());
}

void MotionTest::kdeFileWhereNoPortalAnswers_data() {
    QTest::addColumn<QString>("factor"); // empty: no kdeglobals
    QTest::addColumn<bool>("wanted");
    QTest::newRow("no file") << "" << true;
    QTest::newRow("at instant") << "0" << false;
    QTest::newRow("slower") << "2" << true;
    QTest::newRow("faster, not instant") << "0.25" << true;
}

void MotionTest::kdeFileWhereNoPortalAnswers() {
    QFETCH(QString, factor);
    QFETCH(bool, wanted);
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QLatin1String(StandInPortal::Service)));
    if (!factor.isEmpty()) {
        WriteKde(factor);
    }
    platform::Motion motion;
    QCOMPARE(motion.Wanted(), wanted);
    // The portal's silence changes nothing.
    QSignalSpy changed(&motion, &platform::Motion::Changed);
    QVERIFY(!changed.wait(300));
    QCOMPARE(motion.Wanted(), wanted);
}

QTEST_MAIN(MotionTest)

#include "MotionTest.moc"
