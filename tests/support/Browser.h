#pragma once

#include "Application.h"
#include "Collection.h"
#include "Label.h"
#include "Picture.h"
#include "StringGrid.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"
#include "Worker.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

// The browser with its viewer, its failures collected. By default its shell requests are
// recorded by RecordingShell; with `realShell` they go to the desktop services.
struct TestBrowser {
    std::vector<QUrl> shellLog;
    QStringList errors;
    TForm1 form;
    TForm2* viewer = nullptr;

    explicit TestBrowser(bool realShell = false) {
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

    // Waits until the preview and the viewer show what they were last asked for: their pictures
    // are decoded in the background.
    [[nodiscard]] bool Settled(int timeoutMs = 30000) const {
        return QTest::qWaitFor(
            [this] { return !form.ImageShot->Loading() && !viewer->Image1->Loading(); }, timeoutMs);
    }
    // Waits until every decode, prefetches included, has come back or been dropped.
    [[nodiscard]] bool WorkerIdle(int timeoutMs = 30000) const {
        return QTest::qWaitFor([this] { return form.ImageShot->DecodeWorker()->Idle(); },
                               timeoutMs);
    }
    // The screen's device pixel ratio: 1, or the QT_SCALE_FACTOR of the runs on a screen of
    // ratio 2.
    [[nodiscard]] static qreal ExpectedPixelRatio() {
        return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    }
    [[nodiscard]] const platform::ListModel& Model() const {
        return form.bsSkinStringGrid1->Model();
    }
    // The slots drawn in the selected row style, from 1.
    [[nodiscard]] QList<int> HighlightedSlots() const {
        const QColor selected(251, 197, 6);
        QList<int> lit;
        for (int s = 0; s < form1::SlotCount; ++s) {
            const platform::TLabel* slot = form.Slots[s];
            if (slot->FontColor() == selected && (slot->Style() & platform::fsBold)) {
                lit << s + 1;
            }
        }
        return lit;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.bsSkinStringGrid1, Qt::Key(key), modifiers);
    }
    void Click(int slot) {
        QTest::mouseClick(form.Slots[slot - 1], Qt::LeftButton, {}, QPoint(2, 2));
    }
    // As a window system delivers it: press, release, then the second press as a double click.
    void DoubleClick(int slot) {
        Click(slot);
        QTest::mouseDClick(form.Slots[slot - 1], Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(form.Slots[slot - 1], Qt::LeftButton, {}, QPoint(2, 2));
    }
};
