#include "Assets.h"
#include "Browser.h"
#include "ShimMedium.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

// The main window on a medium as collections really live on: one read head and 100 ms seeks,
// failing, ejected and put back. The collection is a folder seen through ShimMedium, which makes
// every call wait its turn at one slow head and records the thread that made it.
namespace {

using namespace std::chrono_literals;
using testsupport::ShimMedium;

// A category 1 of `count` items, each with a preview of `size` (pic1.jpg) and a full-size picture
// (foto.jpg).
void WriteItems(Collection& c, int count, QSize size = {320, 240}) {
    c.WriteCatalogue(Items(QStringLiteral("1"), count));
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("Data/Java/Data/f%1/").arg(Num(i));
        c.WriteJpeg(folder + QStringLiteral("pic1.jpg"), size, QColor::fromHsv(i * 30 % 360, 200, 200));
        c.WriteJpeg(folder + QStringLiteral("foto.jpg"), {160, 120});
    }
}

// The preview of the item `i` (from 0), from the collection's root.
QString PreviewOf(int i) {
    return QStringLiteral("Data/Java/Data/f%1/pic1.jpg").arg(Num(i));
}

// The preview of the item `i` made of noise, which compresses badly: a file of more than a
// megabyte. Its size.
qint64 WriteLargePreview(Collection& c, int i) {
    QImage noise(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) % 255));
        }
    }
    const QString path = QDir(c.Root()).filePath(PreviewOf(i));
    noise.save(path, "JPG", 100);
    return QFileInfo(path).size();
}

// The bytes read of the file whose path ends with `name`: in all, and by reads begun at `since`
// or later.
struct ReadOf {
    std::int64_t all = 0;
    std::int64_t since = 0;
};
ReadOf BytesRead(const ShimMedium& shim, const std::string& name, ShimMedium::Clock::time_point since) {
    ReadOf read;
    for (const ShimMedium::Call& call : shim.Calls()) {
        if (call.op == ShimMedium::Op::Read && call.path.ends_with(name)) {
            read.all += call.bytes;
            read.since += call.begin >= since ? call.bytes : 0;
        }
    }
    return read;
}

// Whether a read of the file whose path ends with `name` has been made.
bool ReadBegun(const ShimMedium& shim, const std::string& name) {
    const auto calls = shim.Calls();
    return std::any_of(calls.begin(), calls.end(), [&name](const ShimMedium::Call& call) {
        return call.op == ShimMedium::Op::Read && call.path.ends_with(name);
    });
}

// The browser on the collection in the working folder, seen through a shim of `timing`.
struct DiscBrowser {
    explicit DiscBrowser(testsupport::ReadHead::Timing timing)
        : shim(std::make_shared<ShimMedium>(std::make_unique<medium::FolderMedium>("."), timing)),
          browser(false, shim) {}

    // The window shown and at rest: the catalogue loaded (or its failure said), the first item's
    // preview read and its neighbours' read ahead. False, with a warning of which, when either
    // did not come in time.
    [[nodiscard]] bool ShownAndSettled() {
        if (!browser.Start()) {
            qWarning("The browser did not start in time");
            return false;
        }
        if (!browser.Settled()) {
            qWarning("The browser did not settle in time");
            return false;
        }
        return true;
    }

    std::shared_ptr<ShimMedium> shim;
    TestBrowser browser;
};

// The calls that opened a file whose path ends with `name`.
int OpensOf(const ShimMedium& shim, const std::string& name) {
    const std::vector<ShimMedium::Call> calls = shim.Calls();
    return int(std::count_if(calls.begin(), calls.end(), [&name](const ShimMedium::Call& c) {
        return c.op == ShimMedium::Op::Open && c.path.ends_with(name);
    }));
}

// The item folder ("f007") a call of the medium was about; empty for the DB files and the folders
// above the items.
QString ItemOf(const ShimMedium::Call& call) {
    static const QRegularExpression item(QStringLiteral("/(f\\d{3})(/|$)"));
    return item.match(QString::fromStdString(call.path)).captured(1);
}

// Down held on the list, as a keyboard repeats it: `keys` keys 33 ms apart (30 a second), with
// `afterKey(k)` run after the k-th (from 1). When the last key was sent; none when the keys did
// not all go in time.
std::optional<ShimMedium::Clock::time_point> HoldDown(TestBrowser& b, int keys,
                                                      const std::function<void(int)>& afterKey) {
    int sent = 0;
    ShimMedium::Clock::time_point last;
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        b.Key(Qt::Key_Down);
        last = ShimMedium::Clock::now();
        afterKey(++sent);
        if (sent == keys) {
            repeat.stop();
        }
    });
    repeat.start(33);
    if (!QTest::qWaitFor([&] { return sent == keys; }, 30000)) {
        return std::nullopt;
    }
    return last;
}

// How long one input takes on this thread.
template <typename Input> std::chrono::milliseconds Timed(Input input) {
    QElapsedTimer timer;
    timer.start();
    input();
    return std::chrono::milliseconds(timer.elapsed());
}

void Wheel(QWidget* target, int notches) {
    const QPointF at(2, 2);
    QWheelEvent event(at, target->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class DiscTests : public QObject {
    Q_OBJECT
  private slots:
    void theUserInterfaceThreadNeverReadsTheMedium();
    void keysNeverWaitForTheMedium();
    void aPreviewLeftBeforeItIsReadIsNeverRead();
    void aHeldKeyReadsOnlyThePreviewItStopsAt();
    void aHeldKeyAsksAtOnceWhereTheFileIsOpenAlready();
    void aReadNoLongerWantedStopsWithinOneBlock_data();
    void aReadNoLongerWantedStopsWithinOneBlock();
    void anItemWhosePreviewIsBrokenIsSelectedLikeAnyOther();
    void aMediumThatVanishesIsSaidOnceAndBrowsingGoesOnWhenItIsBack();
    void aMediumBackWhileItsMessageIsUpIsBrowsedAtOnce();
    void aMediumSlowToFailSlowsNoKey();
    void aMediumNotReadableAtTheStartIsLoadedOnceItCan();
};

// Every input of a user: keys, the wheel, clicks, a double click, the pointer over the preview, the
// viewer, a section and a tab. None of it may read the medium on the window's thread, from the
// first frame on: a disc has one head and 100 ms seeks.
void DiscTests::theUserInterfaceThreadNeverReadsTheMedium() {
    Collection c;
    WriteItems(c, 30);
    DiscBrowser d({5ms, 50'000'000});
    d.shim->ForbidThread(std::this_thread::get_id());
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    b.Key(Qt::Key_Down);
    b.Key(Qt::Key_PageDown);
    b.Key(Qt::Key_End, Qt::ControlModifier);
    Wheel(b.Grid(), -1);
    b.Click(3);
    QVERIFY(b.Settled());
    b.DoubleClick(2);
    QTRY_COMPARE(b.shellLog.size(), size_t(1));
    b.PointAtPreview();
    QTRY_COMPARE(b.Preview()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(b.View([&] { QTRY_VERIFY(b.ViewerPicture()->HasPicture()); }));
    b.WindowKey(Qt::Key_2, Qt::ControlModifier);
    b.WindowKey(Qt::Key_Tab, Qt::ControlModifier);
    b.Key(Qt::Key_Return);
    QVERIFY(b.Settled());

    QVERIFY(!d.shim->Calls().empty());
    QVERIFY2(d.shim->Violations().empty(), testsupport::Describe(d.shim->Violations()).c_str());
    QVERIFY(b.errors.isEmpty());
}

// On a medium of 300 ms seeks a key that read it would take at least that long.
void DiscTests::keysNeverWaitForTheMedium() {
    Collection c;
    WriteItems(c, 12, {800, 600});
    DiscBrowser d({300ms, 2'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(b.Start());
    std::chrono::milliseconds longest{0};
    for (int i = 0; i < 10; ++i) {
        longest = std::max(longest, Timed([&] { b.Key(Qt::Key_Down); }));
        longest = std::max(longest, Timed([&] { b.PointAtPreview(); }));
    }
    QVERIFY2(longest < 150ms, qPrintable(QStringLiteral("%1 ms").arg(longest.count())));
    // The selection, the highlight and the description went with every key.
    QCOMPARE(b.Model().Row(), 10);
    QCOMPARE(b.HighlightedSlots(), QList<int>{11});
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 010"));
    // And the picture comes for the item the keys stopped at.
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isVisible());
    QVERIFY(b.Preview()->HasPicture());
}

// Keys faster than the medium: the previews of the items passed over are never opened, only the
// one in flight when the keys began and the one the keys stopped at (and one more where a busy
// machine holds the keys up for longer than a seek).
void DiscTests::aPreviewLeftBeforeItIsReadIsNeverRead() {
    Collection c;
    WriteItems(c, 12);
    DiscBrowser d({100ms, 2'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());
    d.shim->ClearCalls();
    for (int i = 0; i < 8; ++i) {
        b.Key(Qt::Key_Down);
    }
    QVERIFY(b.Settled());
    QCOMPARE(b.Model().Row(), 8);
    QCOMPARE(OpensOf(*d.shim, "f008/pic1.jpg"), 1);
    int passedOver = 0;
    for (int i = 2; i < 8; ++i) {
        passedOver += OpensOf(*d.shim, QStringLiteral("f%1/pic1.jpg").arg(Num(i)).toStdString());
    }
    QVERIFY2(passedOver <= 2, testsupport::Describe(d.shim->Calls()).c_str());
}

// Down held on a disc of 100 ms seeks: while the keys come, the head begins no read of a preview
// the keys have already passed, so that when they stop it is free for the item they stopped at,
// which is read as soon as the keys pause. The highlight and the description follow every key
// meanwhile, and the preview shown before stays.
void DiscTests::aHeldKeyReadsOnlyThePreviewItStopsAt() {
    Collection c;
    WriteItems(c, 20);
    DiscBrowser d({100ms, 2'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());
    d.shim->ClearCalls();

    constexpr int Keys = 16;
    QStringList wrong; // what did not follow a key at once
    const std::optional<ShimMedium::Clock::time_point> lastKey = HoldDown(b, Keys, [&](int k) {
        if (b.HighlightedSlots() != QList<int>{k + 1} ||
            b.Description()->Caption() != QStringLiteral("Desc ") + Num(k)) {
            wrong << QStringLiteral("key %1: slots %2, \"%3\"")
                         .arg(k)
                         .arg(b.HighlightedSlots().value(0))
                         .arg(b.Description()->Caption());
        }
        if (!b.Preview()->isVisible() || !b.Preview()->HasPicture()) {
            wrong << QStringLiteral("key %1: no picture").arg(k);
        }
    });
    QVERIFY(lastKey);
    QVERIFY(b.Settled());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(b.Model().Row(), Keys);
    QVERIFY(b.Preview()->HasPicture());

    // Before the medium is first asked about the item stopped at, it was asked about the item
    // whose preview was asked for while the head was still free, and one more at most, where a
    // busy machine holds a key up past the pause.
    const std::vector<ShimMedium::Call> calls = d.shim->Calls();
    const QString stoppedAt = QStringLiteral("f") + Num(Keys);
    std::optional<ShimMedium::Clock::time_point> asked;
    for (const ShimMedium::Call& call : calls) {
        if (ItemOf(call) == stoppedAt && (!asked || call.begin < *asked)) {
            asked = call.begin;
        }
    }
    QVERIFY2(asked, testsupport::Describe(calls).c_str());
    QSet<QString> before;
    for (const ShimMedium::Call& call : calls) {
        if (call.begin < *asked && !ItemOf(call).isEmpty()) {
            before << ItemOf(call);
        }
    }
    QVERIFY2(before.size() <= 2, testsupport::Describe(calls).c_str());
    // And the keys' pause is all it waited for, not the neighbours' settling.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(*asked - *lastKey);
    QVERIFY2(waited < std::chrono::milliseconds(platform::SettleMs),
             qPrintable(QStringLiteral("%1 ms").arg(waited.count())));
}

// Down held where each preview is read for longer than a key's repeat but its file is found and
// opened at once (large previews, 1 ms seeks: a local folder's photographs): the read under way
// stops within a block, so every key asks for its own preview at once and nothing waits for the
// keys to pause.
void DiscTests::aHeldKeyAsksAtOnceWhereTheFileIsOpenAlready() {
    Collection c;
    WriteItems(c, 12);
    const qint64 size = WriteLargePreview(c, 0);
    QFile large(QDir(c.Root()).filePath(PreviewOf(0)));
    QVERIFY(large.open(QIODevice::ReadOnly));
    const QByteArray bytes = large.readAll();
    for (int i = 1; i < 12; ++i) {
        c.WriteBytes(PreviewOf(i), bytes);
    }
    // A read of a preview takes about 100 ms, a block of it 6 ms.
    DiscBrowser d({1ms, size * 10});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    constexpr int Keys = 10;
    QSignalSpy asked(&b.Session(), &session::BrowsingSession::PreviewWanted);
    qsizetype before = 0;
    QList<int> late; // the keys that did not ask for their preview
    QVERIFY(HoldDown(b, Keys, [&](int k) {
        if (asked.size() == before) {
            late << k;
        }
        before = asked.size();
    }));
    QVERIFY(b.Settled());
    // A busy machine may hold a read up past a key now and then.
    QVERIFY2(late.size() <= 2,
             qPrintable(QStringLiteral("%1 keys of %2").arg(late.size()).arg(Keys)));
    QCOMPARE(b.Model().Row(), Keys);
    QVERIFY(b.Preview()->HasPicture());
    QVERIFY(b.errors.isEmpty());
}

// A read that is no longer wanted gives way the moment the user asks for anything else: of a
// large preview at 2 MB/s, no more than a block is read after the click, and the picture of the
// item clicked comes. Both the neighbour's preview read ahead and the selection's own.
void DiscTests::aReadNoLongerWantedStopsWithinOneBlock_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("large");  // the item whose preview is large, from 0
    QTest::addColumn<int>("first");  // the slot clicked to have it read; 0: read ahead at the start
    QTest::addColumn<int>("leftFor"); // the slot clicked while it is read
    // Neither the item left for nor its neighbours are the large one.
    QTest::newRow("a neighbour's preview read ahead") << 4 << 1 << 0 << 4;
    QTest::newRow("the selection's own preview") << 6 << 2 << 3 << 6;
}

void DiscTests::aReadNoLongerWantedStopsWithinOneBlock() {
    QFETCH(int, items);
    QFETCH(int, large);
    QFETCH(int, first);
    QFETCH(int, leftFor);
    Collection c;
    WriteItems(c, items);
    const qint64 size = WriteLargePreview(c, large);
    QVERIFY(size > 4 * medium::ReadBlock);
    const std::string name = QStringLiteral("f%1/pic1.jpg").arg(Num(large)).toStdString();

    DiscBrowser d({100ms, 2'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(b.Start());
    if (first > 0) {
        QVERIFY(b.Settled());
        b.Click(first);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ReadBegun(*d.shim, name), 10000);
    const ShimMedium::Clock::time_point left = ShimMedium::Clock::now();
    b.Click(leftFor);
    QVERIFY(b.Settled());
    const ReadOf read = BytesRead(*d.shim, name, left);
    QVERIFY2(read.all < size, qPrintable(QStringLiteral("%1 of %2 bytes").arg(read.all).arg(size)));
    QVERIFY2(read.since <= medium::ReadBlock, qPrintable(QStringLiteral("%1 bytes").arg(read.since)));
    QCOMPARE(OpensOf(*d.shim, name), 1);
    QCOMPARE(b.HighlightedSlots(), QList<int>{leftFor});
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc ") + Num(leftFor - 1));
    QVERIFY(b.Preview()->HasPicture());
    QVERIFY(b.errors.isEmpty());
}

// A preview that is no picture: the item is selected all the same (its highlight, description and
// row, and Enter opens its folder), the placeholder stands in the frame, and the error box comes
// once. The next key goes on to the next item.
void DiscTests::anItemWhosePreviewIsBrokenIsSelectedLikeAnyOther() {
    Collection c;
    WriteItems(c, 4);
    c.WriteBytes(QStringLiteral("Data/Java/Data/f001/pic1.jpg"), "not a picture at all");
    DiscBrowser d({1ms, 100'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    b.Key(Qt::Key_Down);
    QCOMPARE(b.Model().Row(), 1);
    QCOMPARE(b.HighlightedSlots(), QList<int>{2});
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 001"));
    QVERIFY(b.Settled());
    QCOMPARE(b.errors.size(), 1);
    QVERIFY2(b.errors.first().startsWith(QStringLiteral("JPEG error #")), qPrintable(b.errors.first()));
    QVERIFY(b.Preview()->isHidden());
    QVERIFY(b.Placeholder()->isVisible());

    b.Key(Qt::Key_Return);
    QTRY_COMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog.front().toLocalFile().endsWith(QStringLiteral("/Data/Java/Data/f001")));

    b.Key(Qt::Key_Down);
    QCOMPARE(b.Model().Row(), 2);
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isVisible());
    QCOMPARE(b.errors.size(), 1);
}

// The disc taken out (its folder empty): one message in words, the window keeps what it shows and
// the keys keep working; the disc put back at the same place: the preview comes back.
void DiscTests::aMediumThatVanishesIsSaidOnceAndBrowsingGoesOnWhenItIsBack() {
    Collection c;
    WriteItems(c, 12);
    DiscBrowser d({1ms, 100'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    d.shim->Head().Vanish(ENOENT);
    for (int i = 0; i < 4; ++i) {
        b.Key(Qt::Key_Down);
        QVERIFY(b.Settled());
    }
    QTRY_COMPARE(b.errors.size(), 1);
    QVERIFY2(b.errors.first().contains(QStringLiteral("can no longer be read")),
             qPrintable(b.errors.first()));
    QVERIFY2(b.errors.first().contains(c.Root()), qPrintable(b.errors.first()));
    QCOMPARE(b.Model().Row(), 4);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 004"));
    b.Key(Qt::Key_Down);
    b.PointAtPreview();
    QVERIFY(b.Settled());
    QCOMPARE(b.errors.size(), 1);

    d.shim->Head().Recover();
    QTRY_VERIFY_WITH_TIMEOUT(b.Preview()->isVisible() && b.Preview()->HasPicture(), 10000);
    QVERIFY(b.Settled());
    b.Key(Qt::Key_Down);
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isVisible());
    QCOMPARE(b.errors.size(), 1);
}

// The message as the program shows it: a modal box, the event loop going on beneath it until the
// user closes it. The disc put back while the box is still up: browsing goes on there and then,
// and nothing more is said.
void DiscTests::aMediumBackWhileItsMessageIsUpIsBrowsedAtOnce() {
    Collection c;
    WriteItems(c, 12);
    DiscBrowser d({1ms, 100'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    int boxes = 0;
    int most = 0;
    bool backWhileUp = false;
    platform::Application::Instance()->SetErrorSink([&](const QString& message) {
        b.errors << message;
        most = std::max(most, ++boxes);
        if (b.errors.size() == 1) {
            d.shim->Head().Recover();
            backWhileUp = QTest::qWaitFor(
                [&] {
                    return b.Preview()->isVisible() && b.Preview()->HasPicture() &&
                           !b.Preview()->Loading();
                },
                10000);
        }
        --boxes;
    });
    d.shim->Head().Vanish(ENOENT);
    // Past the neighbour whose preview was read ahead.
    b.Key(Qt::Key_Down);
    b.Key(Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(!b.errors.isEmpty() && boxes == 0, 15000);
    QVERIFY2(b.errors.first().contains(QStringLiteral("can no longer be read")),
             qPrintable(b.errors.first()));
    QVERIFY(backWhileUp);
    QVERIFY(b.Settled());
    QCOMPARE(b.Model().Row(), 2);
    QCOMPARE(b.errors.size(), 1);
    QCOMPARE(most, 1);
}

// Every call takes two seconds to fail: no key waits for it, and the user hears of it once.
void DiscTests::aMediumSlowToFailSlowsNoKey() {
    Collection c;
    WriteItems(c, 12);
    DiscBrowser d({1ms, 100'000'000});
    TestBrowser& b = d.browser;
    QVERIFY(d.ShownAndSettled());

    d.shim->Head().Fail(EIO, 2s);
    std::chrono::milliseconds longest{0};
    for (int i = 0; i < 6; ++i) {
        longest = std::max(longest, Timed([&] { b.Key(Qt::Key_Down); }));
    }
    QVERIFY2(longest < 150ms, qPrintable(QStringLiteral("%1 ms").arg(longest.count())));
    QCOMPARE(b.Model().Row(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(b.errors.size(), 1, 15000);
    QVERIFY2(b.errors.first().contains(QStringLiteral("can no longer be read")),
             qPrintable(b.errors.first()));
    d.shim->Head().Recover();
    QTRY_VERIFY_WITH_TIMEOUT(b.Preview()->isVisible() && b.Preview()->HasPicture(), 15000);
    QCOMPARE(b.errors.size(), 1);
}

// A share that does not answer yet: the window comes up, says so, and shows the catalogue once
// the medium can be read.
void DiscTests::aMediumNotReadableAtTheStartIsLoadedOnceItCan() {
    Collection c;
    WriteItems(c, 3);
    DiscBrowser d({1ms, 100'000'000});
    d.shim->Head().Vanish(ENOTCONN);
    TestBrowser& b = d.browser;
    b.form.show();
    QTRY_COMPARE(b.errors.size(), 1);
    QVERIFY2(b.errors.first().contains(QStringLiteral("cannot be read yet")),
             qPrintable(b.errors.first()));
    QVERIFY(!b.Session().Started());
    QCOMPARE(b.Menu(1)->Caption(), QStringLiteral("Menu1"));
    // Meanwhile the window shows none of the design's names for its captions.
    QVERIFY(!b.DrawsOn(b.Slot(2)));
    QVERIFY(!b.DrawsOn(b.Tab(1)));

    d.shim->Head().Recover();
    QTRY_VERIFY_WITH_TIMEOUT(b.Session().Started(), 10000);
    QCOMPARE(b.Menu(1)->Caption(), QStringLiteral("S1"));
    QVERIFY(b.DrawsOn(b.Slot(2)));
    QVERIFY(b.DrawsOn(b.Tab(1)));
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("Item 000"));
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->HasPicture());
    QCOMPARE(b.errors.size(), 1);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the settings stay out of the user's own
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::Application application(argc, argv);
    cb_init_assets();
    DiscTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DiscTests.moc"
