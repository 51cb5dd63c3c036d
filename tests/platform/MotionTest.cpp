#include "Motion.h"
#include "PlatformTests.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

// Whether the desktop lets the program blink: GNOME's and KDE's settings as those desktops write
// them, in a configuration folder of the test's own. GNOME's is read through GIO's keyfile
// back end, which GIO chooses once per process: this class runs first in its binary.
class MotionTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void desktopSettings_data();
    void desktopSettings();
    void gnomeSettingFollowedWhileRunning();
    void gnomeSettingReadLater_data();
    void gnomeSettingReadLater();

  private:
    void WriteGnome(const QString& enableAnimations);
    void WriteKde(const QString& factor);

    QTemporaryDir config_;
};

void MotionTest::initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    QCOMPARE(QString::fromUtf8(g_get_user_config_dir()), config_.path());
    QCOMPARE(QString::fromLatin1(G_OBJECT_TYPE_NAME(g_settings_backend_get_default())),
             QStringLiteral("GKeyfileSettingsBackend"));
}

void MotionTest::init() {
    QFile::remove(config_.filePath(QStringLiteral("kdeglobals")));
}

// GNOME's key file in the form GIO writes it, and as it writes it (a new file put in the old
// one's place); an empty value writes none.
void MotionTest::WriteGnome(const QString& enableAnimations) {
    QDir().mkpath(config_.filePath(QStringLiteral("glib-2.0/settings")));
    QSaveFile keyfile(config_.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    QVERIFY(keyfile.open(QIODevice::WriteOnly));
    keyfile.write("[org/gnome/desktop/a11y]\nalways-show-universal-access-status=false\n");
    if (!enableAnimations.isEmpty()) {
        keyfile.write("[org/gnome/desktop/interface]\nenable-animations=" +
                      enableAnimations.toLatin1() + "\n");
    }
    QVERIFY(keyfile.commit());
}

// KDE's global settings as System Settings writes them, with groups beside the one that counts.
void MotionTest::WriteKde(const QString& factor) {
    QFile globals(config_.filePath(QStringLiteral("kdeglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each case's file differs in size from the others': QSettings takes a file of the same size
    // and time as one it has read for that one.
    globals.write("[General]\nColorScheme=BreezeDark\nCase=" + QByteArray(QTest::currentDataTag()) +
                  "\n\n[KDE]\n");
    if (!factor.isEmpty()) {
        globals.write("AnimationDurationFactor=" + factor.toLatin1() + "\n");
    }
    globals.write("LookAndFeelPackage=org.kde.breeze.desktop\n");
}

void MotionTest::desktopSettings_data() {
    QTest::addColumn<QString>("gnome"); // enable-animations, empty: not set
    QTest::addColumn<QString>("kde");   // AnimationDurationFactor, empty: not set
    QTest::addColumn<bool>("wanted");
    QTest::newRow("neither set") << "" << "" << true;
    QTest::newRow("GNOME animations on") << "true" << "" << true;
    QTest::newRow("GNOME animations off") << "false" << "" << false;
    QTest::newRow("KDE at instant") << "" << "0" << false;
    QTest::newRow("KDE slower") << "" << "2" << true;
    QTest::newRow("KDE faster, not instant") << "" << "0.25" << true;
    QTest::newRow("KDE instant, GNOME on") << "true" << "0" << false;
}

void MotionTest::desktopSettings() {
    QFETCH(QString, gnome);
    QFETCH(QString, kde);
    QFETCH(bool, wanted);
    WriteGnome(gnome);
    if (!kde.isEmpty()) {
        WriteKde(kde);
    }
    // GIO reads the key file again once its monitor has seen the change.
    QTRY_COMPARE_WITH_TIMEOUT(platform::Motion().Wanted(), wanted, 5000);
}

void MotionTest::gnomeSettingFollowedWhileRunning() {
    WriteGnome(QStringLiteral("true"));
    QTRY_VERIFY(platform::Motion().Wanted());
    platform::Motion motion;
    QSignalSpy changed(&motion, &platform::Motion::Changed);
    WriteGnome(QStringLiteral("false"));
    QVERIFY(changed.wait(5000));
    QVERIFY(!motion.Wanted());
}

void MotionTest::gnomeSettingReadLater_data() {
    QTest::addColumn<QString>("gnome"); // enable-animations, empty: not set
    QTest::addColumn<bool>("wanted");
    QTest::newRow("GNOME animations on") << "true" << true;
    QTest::newRow("GNOME animations off") << "false" << false;
    QTest::newRow("not set") << "" << true;
}

// A window reads GNOME's setting only once its start-up is over: until then motion is wanted, and
// reading it tells the window once if that no longer holds; from then on it is followed.
void MotionTest::gnomeSettingReadLater() {
    QFETCH(QString, gnome);
    QFETCH(bool, wanted);
    WriteGnome(gnome);
    // GIO has seen the file once a motion that reads at once answers by it.
    QTRY_COMPARE_WITH_TIMEOUT(platform::Motion().Wanted(), wanted, 5000);

    platform::Motion motion(nullptr, platform::Motion::GnomeRead::Later);
    QSignalSpy changed(&motion, &platform::Motion::Changed);
    QVERIFY(motion.Wanted());
    motion.FollowDesktop();
    QCOMPARE(motion.Wanted(), wanted);
    QCOMPARE(changed.count(), wanted ? 0 : 1);
    motion.FollowDesktop(); // read once
    QCOMPARE(changed.count(), wanted ? 0 : 1);

    WriteGnome(wanted ? QStringLiteral("false") : QStringLiteral("true"));
    QVERIFY(changed.wait(5000));
    QCOMPARE(motion.Wanted(), !wanted);
}

int RunMotionTests(int argc, char** argv) {
    MotionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MotionTest.moc"
