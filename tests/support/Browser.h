#pragma once

#include "Application.h"
#include "BrowsingSession.h"
#include "Collection.h"
#include "FolderMedium.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "StringGrid.h"
#include "Timer.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"
#include "Worker.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

// The browser with its viewer, its failures collected, on the collection in the working folder
// (a Collection makes its folder the working folder) or on the medium given. By default its shell
// requests are recorded by RecordingShell; with `realShell` they go to the desktop services.
//
// The window's controls are private: the tests find them by the design's names, as a user's
// tools would, and drive them with the mouse and the keys.
struct TestBrowser {
    std::vector<QUrl> shellLog;
    QStringList errors;
    TForm1 form;
    TForm2* viewer = nullptr;

    explicit TestBrowser(bool realShell = false, std::shared_ptr<medium::Medium> medium = {})
        : form(medium ? std::move(medium) : std::make_shared<medium::FolderMedium>(".")) {
        if (!realShell) {
            form.SetShell(std::make_unique<RecordingShell>(&shellLog));
        }
        viewer = new TForm2(&form);
        form.SetViewer(viewer);
        platform::Application::Instance()->SetErrorSink([this](const QString& m) { errors << m; });
    }
    ~TestBrowser() { platform::Application::Instance()->SetErrorSink({}); }
    TestBrowser(const TestBrowser&) = delete;
    TestBrowser& operator=(const TestBrowser&) = delete;

    [[nodiscard]] session::BrowsingSession& Session() { return form.Session(); }
    [[nodiscard]] const session::BrowsingSession& Session() const { return form.Session(); }

    // Shows the window, which starts the browser, and waits until the catalogue is on the screen
    // or the load has failed (an error reported). False when neither came in time.
    [[nodiscard]] bool Start(int timeoutMs = 30000) {
        form.show();
        return QTest::qWaitFor([this] { return Session().Started() || !errors.isEmpty(); },
                               timeoutMs);
    }

    // Start() for a collection that must load: false, with a warning that gives `errors`, when
    // the load failed or nothing came in time.
    [[nodiscard]] bool Browse(int timeoutMs = 30000) {
        if (Start(timeoutMs) && Session().Started()) {
            return true;
        }
        qWarning("The browser did not start: %s", qPrintable(errors.join(QStringLiteral("; "))));
        return false;
    }

    // A control of the main window by its design name ("Label7", "Menu2", "ppunkt3", "ImageShot",
    // "LabelPodScreenwotom", "LabelAbout", "LabelAboutText", "bsSkinStringGrid1", "Timer1", ...).
    template <typename Control = QWidget> [[nodiscard]] Control* Find(const QString& name) const {
        return form.findChild<Control*>(name);
    }
    [[nodiscard]] platform::TLabel* Slot(int s) const {
        return Find<platform::TLabel>(QStringLiteral("Label%1").arg(s));
    }
    [[nodiscard]] platform::TLabel* Menu(int s) const {
        return Find<platform::TLabel>(QStringLiteral("Menu%1").arg(s));
    }
    [[nodiscard]] platform::TLabel* Tab(int k) const {
        return Find<platform::TLabel>(QStringLiteral("ppunkt%1").arg(k));
    }
    // Whether the window draws anything where `control` lies: a caption on a plain ground shows
    // as more than one colour there.
    [[nodiscard]] bool DrawsOn(const QWidget* control) {
        const QImage drawn =
            form.grab(QRect(control->mapTo(&form, QPoint()), control->size())).toImage();
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != drawn.pixel(0, 0)) {
                    return true;
                }
            }
        }
        return false;
    }
    [[nodiscard]] platform::TImage* Marker(int s) const {
        return Find<platform::TImage>(QStringLiteral("punkt%1a").arg(s));
    }
    [[nodiscard]] platform::TImage* Preview() const {
        return Find<platform::TImage>(QStringLiteral("ImageShot"));
    }
    [[nodiscard]] platform::TLabel* Placeholder() const {
        return Find<platform::TLabel>(QStringLiteral("LabelPodScreenwotom"));
    }
    [[nodiscard]] platform::TLabel* Description() const {
        return Find<platform::TLabel>(QStringLiteral("LabelAbout"));
    }
    [[nodiscard]] platform::TLabel* AboutText() const {
        return Find<platform::TLabel>(QStringLiteral("LabelAboutText"));
    }
    [[nodiscard]] platform::TStringGrid* Grid() const {
        return Find<platform::TStringGrid>(QStringLiteral("bsSkinStringGrid1"));
    }
    [[nodiscard]] platform::TScrollBar* ScrollBar() const {
        return Find<platform::TScrollBar>(QStringLiteral("bsSkinScrollBar1"));
    }
    [[nodiscard]] platform::TTimer* Timer(int n) const {
        return form.findChild<platform::TTimer*>(QStringLiteral("Timer%1").arg(n));
    }
    [[nodiscard]] platform::TImage* ViewerPicture() const {
        return viewer->findChild<platform::TImage*>(QStringLiteral("Image1"));
    }
    [[nodiscard]] const platform::ListModel& Model() const { return Session().List(); }

    // Waits until the preview and the viewer show what they were last asked for and the session
    // has no answer of the medium still to come: pictures are read and decoded in the background.
    [[nodiscard]] bool Settled(int timeoutMs = 30000) {
        return QTest::qWaitFor(
            [this] {
                return !Preview()->Loading() && !ViewerPicture()->Loading() &&
                       !Preview()->PrefetchPending() && form.Session().Idle();
            },
            timeoutMs);
    }
    // Waits until every job of the medium's worker, prefetches included, has come back or been
    // dropped.
    [[nodiscard]] bool WorkerIdle(int timeoutMs = 30000) const {
        return QTest::qWaitFor(
            [this] { return !Preview()->PrefetchPending() && form.Session().Idle(); }, timeoutMs);
    }
    // The screen's device pixel ratio: 1, or the QT_SCALE_FACTOR of the runs on a screen of
    // ratio 2.
    [[nodiscard]] static qreal ExpectedPixelRatio() {
        return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    }
    // The slots drawn in the selected row style, from 1.
    [[nodiscard]] QList<int> HighlightedSlots() const {
        const QColor selected(251, 197, 6);
        QList<int> lit;
        for (int s = 1; s <= form1::SlotCount; ++s) {
            const platform::TLabel* slot = Slot(s);
            if (slot->FontColor() == selected && (slot->Style() & platform::fsBold)) {
                lit << s;
            }
        }
        return lit;
    }

    // The user's input.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Grid(), Qt::Key(key), modifiers);
    }
    // A key of the window's own (Ctrl+2, Ctrl+Tab, Space...), as the window's shortcuts take it.
    void WindowKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&form, Qt::Key(key), modifiers);
    }
    void Click(int slot) { QTest::mouseClick(Slot(slot), Qt::LeftButton, {}, QPoint(2, 2)); }
    // As a window system delivers it: press, release, then the second press as a double click.
    void DoubleClick(int slot) {
        Click(slot);
        QTest::mouseDClick(Slot(slot), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(Slot(slot), Qt::LeftButton, {}, QPoint(2, 2));
    }
    // A press on a section's label (any button chooses it), the pointer first passing over it.
    void ChooseSection(int s, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(Menu(s), QPoint(2, 2));
        QTest::mousePress(Menu(s), button, {}, QPoint(2, 2));
        QTest::mouseRelease(Menu(s), button, {}, QPoint(2, 2));
    }
    // A click on a tab caption; one of width 0 (an empty caption) cannot be hit.
    void ChooseTab(int k) { QTest::mouseClick(Tab(k), Qt::LeftButton, {}, QPoint(0, 2)); }
    // The pointer comes onto the preview from beside it, so that every call is a move.
    void PointAtPreview() {
        QTest::mouseMove(&form, Preview()->mapTo(&form, QPoint(-4, 10)));
        QTest::mouseMove(Preview(), QPoint(10, 10));
    }
    void ClickPreview() { QTest::mouseClick(Preview(), Qt::LeftButton, {}, QPoint(10, 10)); }

    // Runs `whileShown` inside the viewer's modal loop once `ask` has brought the viewer up, then
    // closes the viewer. False when the viewer did not come up in time.
    [[nodiscard]] bool ViewBy(const std::function<void()>& ask,
                              const std::function<void()>& whileShown, int timeoutMs = 30000) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!ran && viewer->isVisible()) {
                ran = true;
                whileShown();
                viewer->close();
            }
        });
        poll.start();
        ask();
        return QTest::qWaitFor([&] { return ran; }, timeoutMs);
    }
    // The same for a click on the preview.
    [[nodiscard]] bool View(const std::function<void()>& whileShown, int timeoutMs = 30000) {
        return ViewBy([this] { ClickPreview(); }, whileShown, timeoutMs);
    }
};
