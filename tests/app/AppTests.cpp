#include "Application.h"
#include "Chooser.h"
#include "CollectionCheck.h"
#include "FolderMedium.h"
#include "ImageMaker.h"
#include "Medium.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

// The program's start on a Russian desktop, as ctest runs this binary: LANG=ru_RU.UTF-8 and no
// LANGUAGE. Qt's own texts come from Debian's qtbase_ru.qm, the program's from its own catalogue.
namespace {

const QString DisplayName = QStringLiteral("Обозреватель каталога");

// Plays the user in the modal windows that the code under test opens and waits in: each step
// waits for a modal window it wants (a new one, not the one the step before handled) and acts on
// it.
class ModalUser : public QObject {
  public:
    using Step = std::function<bool(QWidget*)>; // false: not the window this step waits for

    explicit ModalUser(std::deque<Step> steps) : steps_(std::move(steps)) {
        connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
        poll_.start(20);
    }
    // Every step taken, and no other window came up.
    [[nodiscard]] bool Done() const { return steps_.empty() && unexpected_.isEmpty(); }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == handled_ || !modal->isVisible()) {
            return;
        }
        if (steps_.empty()) {
            // A window the script did not expect: the user closes it, and the test sees the rest.
            unexpected_ << modal->metaObject()->className();
            handled_ = modal;
            modal->close();
            return;
        }
        if (steps_.front()(modal)) {
            handled_ = modal;
            steps_.pop_front();
        }
    }

    std::deque<Step> steps_;
    QStringList unexpected_;
    QTimer poll_;
    QPointer<QWidget> handled_;
};

QStringList Texts(const QWidget* window) {
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            texts << button->text();
        }
    }
    return texts;
}

QString Lacks(const QString& folder) {
    medium::FolderMedium medium(QFile::encodeName(folder).toStdString());
    return app::CollectionLacks(medium, folder);
}

} // namespace

class AppTests : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void chooserRefusesAFolderWithoutCollectionAndAsksAgain();
    void chooserCancelEndsTheQuestion();
    void chooserTakesADiscImageAndWritesNothing();
    void errorBoxShowsItsWholeTitle();
    void commandLineInTheUsersLanguage_data();
    void commandLineInTheUsersLanguage();
};

void AppTests::initTestCase() {
    QVERIFY2(QLocale::system().language() == QLocale::Russian,
             "run under LANG=ru_RU.UTF-8 without LANGUAGE, as ctest does");
}

void AppTests::chooserRefusesAFolderWithoutCollectionAndAsksAgain() {
    QTemporaryDir root;
    const QString empty = root.filePath(QStringLiteral("Пустая папка"));
    const QString collection = root.filePath(QStringLiteral("Коллекция"));
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(QDir().mkpath(collection + QStringLiteral("/DB")));

    QStringList chooserTexts;
    QStringList chooserFilters;
    QString chooserTitle;
    QString startedAgainAt;
    QString boxTitle;
    QString boxText;
    QStringList boxButtons;
    const auto choose = [](const QString& folder) {
        return [folder](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (dialog == nullptr) {
                return false;
            }
            // Typed whole, as a user can: the dialog may still be reading the folder it shows.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
            const auto* buttons = dialog->findChild<QDialogButtonBox*>();
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    button->click();
                }
            }
            return true;
        };
    };
    ModalUser user({
        [&](QWidget* window) {
            chooserTitle = window->windowTitle();
            chooserTexts = Texts(window);
            if (const auto* dialog = qobject_cast<QFileDialog*>(window)) {
                chooserFilters = dialog->nameFilters();
            }
            return choose(empty)(window);
        },
        [&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr) {
                return false;
            }
            boxTitle = box->windowTitle();
            boxText = box->text();
            for (const QAbstractButton* button : box->buttons()) {
                boxButtons << button->text();
            }
            box->accept();
            return true;
        },
        [&](QWidget* window) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                startedAgainAt = dialog->directory().absolutePath();
            }
            return choose(collection)(window);
        },
    });
    const QString chosen = app::ChooseCollection(root.path(), Lacks);
    QVERIFY(user.Done());
    QCOMPARE(chosen, collection);

    // Qt's folder dialog in Russian: its title is the program's, its labels and buttons Qt's.
    QCOMPARE(chooserTitle, QStringLiteral("Выберите папку коллекции"));
    for (const char* text : {"Перейти к:", "Каталог:", "&Выбрать", "Отмена"}) {
        QVERIFY2(chooserTexts.contains(QString::fromUtf8(text)),
                 qPrintable(text + QStringLiteral(" not in ") + chooserTexts.join(", ")));
    }
    // The list of what it shows is the program's own text.
    QCOMPARE(chooserFilters, QStringList{QStringLiteral("Папки и образы дисков (*.iso *.ISO)")});
    // The refusal names the folder and what it lacks; the question starts again there.
    QCOMPARE(boxTitle, DisplayName);
    QCOMPARE(boxText,
             QStringLiteral("Это не коллекция: в %1 нет папки DB с файлами каталога.").arg(empty));
    QCOMPARE(boxButtons, QStringList{QStringLiteral("OK")}); // qtbase_ru keeps "OK"
    QCOMPARE(startedAgainAt, empty);
}

void AppTests::chooserCancelEndsTheQuestion() {
    QTemporaryDir root;
    ModalUser user({[](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (dialog != nullptr) {
            dialog->reject();
        }
        return dialog != nullptr;
    }});
    int asked = 0;
    const QString chosen = app::ChooseCollection(root.path(), [&asked](const QString&) {
        ++asked;
        return QString();
    });
    QVERIFY(user.Done());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(asked, 0);
}

// A disc image of a collection is taken as a folder is, and Qt's dialog keeps nothing of the
// question in the user's settings (it would write QtProject.conf there).
void AppTests::chooserTakesADiscImageAndWritesNothing() {
    QTemporaryDir root;
    const QString tree = root.filePath(QStringLiteral("Диск"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/DB")));
    QFile menu(tree + QStringLiteral("/DB/Menu.mob"));
    QVERIFY(menu.open(QIODevice::WriteOnly));
    menu.close();
    const QString image = root.filePath(QStringLiteral("Диск.iso"));
    const std::string made = testsupport::MakeImage(QFile::encodeName(tree).toStdString(),
                                                    QFile::encodeName(image).toStdString());
    QVERIFY2(made.empty(), made.c_str());
    const QString settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QStringList before = QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ModalUser user({[&image](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (dialog == nullptr) {
            return false;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(image);
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                button->click();
            }
        }
        return true;
    }});
    std::shared_ptr<medium::Medium> opened;
    const QString chosen = app::ChooseCollection(root.path(), [&opened](const QString& path) {
        return app::OpenCollection(QFile::encodeName(path).toStdString(), path, opened);
    });
    QVERIFY(user.Done());
    QCOMPARE(chosen, image);
    QVERIFY(opened != nullptr);
    QCOMPARE(opened->Location(), std::filesystem::path(QFile::encodeName(image).toStdString()));
    QCOMPARE(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// A title bar shows the title beside the window's icon and at least a close button, each about
// 24 pixels wide: a box narrower than that has its title cut ("Catalogue Brow…").
void AppTests::errorBoxShowsItsWholeTitle() {
    QString title;
    int width = 0;
    int titleWidth = 0;
    ModalUser user({[&](QWidget* window) {
        title = window->windowTitle();
        width = window->width();
        QFont bold = window->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        qobject_cast<QDialog*>(window)->accept();
        return true;
    }});
    platform::ShowErrorBox(QStringLiteral("I/O error 5"));
    QVERIFY(user.Done());
    QCOMPARE(title, DisplayName);
    QVERIFY2(width >= titleWidth + 2 * 24,
             qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(width).arg(titleWidth)));
}

void AppTests::commandLineInTheUsersLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments"); // "EMPTY" is a folder without DB
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the first line of standard output
    QTest::addColumn<QString>("err"); // all of standard error

    const QString empty = QStringLiteral("EMPTY");
    QTest::newRow("help") << "ru_RU.UTF-8" << QStringList{"--help"} << 0
                          << "Использование: catalogue-browser [параметры] [COLLECTION]" << "";
    QTest::newRow("help in English") << "C" << QStringList{"--help"} << 0
                                     << "Usage: catalogue-browser [options] [COLLECTION]" << "";
    QTest::newRow("Qt's parser") << "ru_RU.UTF-8" << QStringList{"--bogus"} << 2 << ""
                                 << "catalogue-browser: Неизвестный параметр «bogus». "
                                    "Справка: catalogue-browser --help.\n";
    QTest::newRow("no such folder")
        << "ru_RU.UTF-8" << QStringList{"/nowhere/Диск"} << 2 << ""
        << "catalogue-browser: Нет такой папки: /nowhere/Диск\n";
    QTest::newRow("no collection") << "ru_RU.UTF-8" << QStringList{empty} << 2 << ""
                                   << "catalogue-browser: Это не коллекция: в EMPTY нет папки DB "
                                      "с файлами каталога\n";
    QTest::newRow("no collection, in English")
        << "C" << QStringList{empty} << 2 << ""
        << "catalogue-browser: Not a collection: EMPTY has no DB folder with the catalogue "
           "files\n";
    // A file that is no disc image: the image's reading says why in the user's language too.
    QTest::newRow("no disc image") << "ru_RU.UTF-8" << QStringList{"EMPTY/записки.txt"} << 2 << ""
                                   << "catalogue-browser: Это не образ диска ISO 9660: "
                                      "EMPTY/записки.txt\n";
    QTest::newRow("no disc image, in English")
        << "C" << QStringList{"EMPTY/записки.txt"} << 2 << ""
        << "catalogue-browser: Not an ISO 9660 disc image: EMPTY/записки.txt\n";
    QTest::newRow("the working folder, no collection")
        << "C" << QStringList{} << 2 << ""
        << "catalogue-browser: Not a collection: EMPTY has no DB folder with the catalogue "
           "files\n";
}

// The real program: the command line is read before the windows' application object exists,
// without a display, and a folder without a collection is refused before any window.
void AppTests::commandLineInTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir root;
    const QString empty = root.filePath(QStringLiteral("Пусто"));
    QVERIFY(QDir().mkpath(empty));
    QFile notes(empty + QStringLiteral("/записки.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    QVERIFY(notes.write("Soft\r\nJava\r\n") > 0);
    notes.close();
    arguments.replaceInStrings(QStringLiteral("EMPTY"), empty);
    err.replace(QStringLiteral("EMPTY"), empty);

    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(empty);
    browser.start(QStringLiteral(BROWSER), arguments);
    QVERIFY(browser.waitForFinished(10000));
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.exitCode(), status);
    QCOMPARE(QString::fromUtf8(browser.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0),
             out);
    QCOMPARE(QString::fromUtf8(browser.readAllStandardError()), err);
}

int main(int argc, char** argv) {
    QTemporaryDir config; // Qt's folder dialog keeps its last folder in the user's settings
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::Application application(argc, argv);
    app::InstallTranslations(application);
    QGuiApplication::setApplicationDisplayName(app::DisplayName());
    AppTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "AppTests.moc"
