/*
 * Tests the way of a picture from its file to the screen: where it is placed in a frame, how a
 * JPEG is decoded at that size, how the picture control loads it on a worker thread, and how
 * decoded pictures are cached. Most files are generated into temporary folders, and a scaled or
 * cropped result is compared with a whole decode of the same file put through the same placement.
 * Loads and jobs run on a worker, while their results arrive on the test's own thread when its
 * event loop runs or the worker is told to finish. Tests therefore wait with `QTest::qWaitFor`
 * where results should arrive, and with a plain sleep loop where they must not arrive yet.
 */
#include "Application.h"
#include "Jpeg.h"
#include "JpegFixtures.h"
#include "JpegWriter.h"
#include "Medium.h"
#include "Picture.h"
#include "PictureCache.h"
#include "Worker.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// GoogleTest finds these printers by argument-dependent lookup. They have to stand in the
// namespace of the type they print, which for the Qt types is the global one.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << " x " << s.height();
}
void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace platform {
void PrintTo(LoadOutcome outcome, std::ostream* os) {
    // Indexed by the enumerator's value, so the names must follow the order of `LoadOutcome`; a
    // value beyond the last name would read past the array.
    constexpr const char* Names[] = {"Shown", "Missing", "Failed", "Unreadable"};
    *os << Names[static_cast<int>(outcome)];
}
} // namespace platform

namespace {

using jpeg_writer::JpegColors;
using jpeg_writer::JpegOptions;
using jpeg_writer::Subsampling;
using platform::DecodedPicture;
using platform::PictureRequest;

// The frame most cases are placed in. The expected rectangles in the tables below are worked out
// from 292 × 217, so a change here invalidates them.
constexpr QSize Frame(292, 217);

// Names for the four combinations of the flags `proportional` and `stretch`: ShrinkToFit sets the
// first, Fill the second, Fit both and NaturalSize neither.
enum class Mode { ShrinkToFit, Fit, NaturalSize, Fill };

[[nodiscard]] PictureRequest Request(Mode mode, QSize frame = Frame, bool center = true) {
    PictureRequest request;
    request.frame = frame;
    request.center = center;
    request.proportional = mode == Mode::ShrinkToFit || mode == Mode::Fit;
    request.stretch = mode == Mode::Fit || mode == Mode::Fill;
    return request;
}

// Takes the request by value and returns the changed copy, so it can wrap `Request(...)` inside a
// table.
[[nodiscard]] PictureRequest OnScreen(PictureRequest request, qreal ratio) {
    request.devicePixelRatio = ratio;
    return request;
}

// No frame is set: a request for the whole picture is placed at its own size, whatever frame it
// carries.
[[nodiscard]] PictureRequest Whole() {
    PictureRequest request;
    request.wholePicture = true;
    return request;
}

[[nodiscard]] std::filesystem::path Path(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

[[nodiscard]] QString TestImage(const char* name) {
    // `CB_TEST_IMAGES` must be a string literal, as it is joined with "/" when the file is
    // compiled.
    return QStringLiteral(CB_TEST_IMAGES "/") + QLatin1String(name);
}

// A part decoded at the picture's own size is the same pixels as that part of a whole decode; a
// picture decoded at a DCT scale and scaled is close to a whole decode scaled.
[[nodiscard]] double Tolerance(const platform::Placement& placement, QSize natural) {
    // Drawn size equal to natural size means that nothing was scaled, so almost no difference is
    // allowed. Otherwise the two ways of scaling may differ by 3 of 255 levels on average.
    return placement.drawn.size() == natural ? 0.1 : 3.0;
}

[[nodiscard]] QString JpegErrorText(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

// ---------------------------------------------------------------------------------------------
// Drawing rule

struct PlaceCase {
    const char* what;
    QSize picture;
    QSize frame;
    bool center;
    bool proportional;
    bool stretch;
    // Position and size in the frame. The position is negative where the picture is larger than
    // the frame and centred.
    QRect expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.what;
}

// One-letter names keep the rows of the table below short enough to read as columns.
constexpr bool P = true;
constexpr bool C = true;

// Worked example: 4000 × 3000 is limited by the height, so its width is 217 × 4000 / 3000 = 289.3,
// cut to 289, and x is (292 − 289) / 2 = 1. Offsets are cut toward zero as well: a picture 301
// wide lies at (292 − 301) / 2 = −4, not −5.
const PlaceCase PlaceCases[] = {
    // shrink-to-fit: Proportional on, Stretch off
    {"shrink larger landscape", {4000, 3000}, Frame, C, P, false, {1, 0, 289, 217}},
    {"shrink smaller keeps size", {200, 150}, Frame, C, P, false, {46, 33, 200, 150}},
    {"shrink exact fit", {292, 217}, Frame, C, P, false, {0, 0, 292, 217}},
    {"shrink one column too wide", {293, 217}, Frame, C, P, false, {0, 0, 292, 216}},
    {"shrink one row too tall", {292, 218}, Frame, C, P, false, {1, 0, 290, 217}},
    {"shrink square", {1000, 1000}, Frame, C, P, false, {37, 0, 217, 217}},
    {"shrink portrait", {150, 600}, Frame, C, P, false, {119, 0, 54, 217}},
    {"shrink wide strip", {600, 150}, Frame, C, P, false, {0, 72, 292, 73}},
    {"shrink one pixel", {1, 1}, Frame, C, P, false, {145, 108, 1, 1}},
    {"shrink empty picture", {0, 0}, Frame, C, P, false, {146, 108, 0, 0}},
    {"shrink zero width, too tall: fills", {0, 500}, Frame, C, P, false, {0, 0, 292, 217}},
    {"shrink into empty frame", {200, 150}, {0, 0}, C, P, false, {0, 0, 0, 0}},
    // fit: both on
    {"fit larger", {4000, 3000}, Frame, C, P, true, {1, 0, 289, 217}},
    {"fit smaller is enlarged", {200, 150}, Frame, C, P, true, {1, 0, 289, 217}},
    {"fit odd size", {100, 80}, Frame, C, P, true, {10, 0, 271, 217}},
    {"fit tiny landscape", {3, 2}, Frame, C, P, true, {0, 11, 292, 194}},
    {"fit one pixel", {1, 1}, Frame, C, P, true, {37, 0, 217, 217}},
    {"fit empty picture fills", {0, 0}, Frame, C, P, true, {0, 0, 292, 217}},
    {"fit into odd frame", {4000, 3000}, {101, 77}, C, P, true, {0, 1, 101, 75}},
    // natural size: both off
    {"natural larger", {4000, 3000}, Frame, C, false, false, {-1854, -1391, 4000, 3000}},
    {"natural slightly larger truncates toward zero",
     {301, 219},
     Frame,
     C,
     false,
     false,
     {-4, -1, 301, 219}},
    {"natural taller only", {150, 600}, Frame, C, false, false, {71, -191, 150, 600}},
    {"natural smaller", {200, 150}, Frame, C, false, false, {46, 33, 200, 150}},
    {"natural empty picture", {0, 0}, Frame, C, false, false, {146, 108, 0, 0}},
    {"natural odd frame", {100, 80}, {101, 77}, C, false, false, {0, -1, 100, 80}},
    {"natural in empty frame", {200, 150}, {0, 0}, C, false, false, {-100, -75, 200, 150}},
    // fill: Proportional off, Stretch on
    {"fill from smaller", {200, 150}, Frame, C, false, true, {0, 0, 292, 217}},
    {"fill from larger", {4000, 3000}, Frame, C, false, true, {0, 0, 292, 217}},
    // Center off: top-left corner
    {"not centred natural", {4000, 3000}, Frame, false, false, false, {0, 0, 4000, 3000}},
    {"not centred shrink", {4000, 3000}, Frame, false, P, false, {0, 0, 289, 217}},
    {"not centred fit", {200, 150}, Frame, false, P, true, {0, 0, 289, 217}},
};

class PlacePictureTable : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePictureTable, PlacesAsTheRuleSays) {
    const PlaceCase& c = GetParam();
    // Called with plain sizes and flags, so the rule is tested without a decoder or a control.
    EXPECT_EQ(platform::PlacePicture(c.picture, c.frame, c.center, c.proportional, c.stretch),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacePictureTable, testing::ValuesIn(PlaceCases));

struct ScaleCase {
    QSize picture;
    QSize drawn;
    // The picture is decoded at 1/denominator of its size; the values expected here are 1, 2, 4
    // and 8.
    int denominator;
};

TEST(JpegScale, SmallestScaleStillAtLeastTheDrawnSize) {
    // 1600 × 1200 is 200 × 150 at 1/8, smaller than 289 × 217, while 1/4 gives 400 × 300, so 4 is
    // expected. Both sides have to be large enough: 300 × 3000 stays at 1, since half of 300 is
    // less than 292.
    const ScaleCase cases[] = {
        {{4000, 3000}, {289, 217}, 8}, {{1600, 1200}, {289, 217}, 4},
        {{200, 150}, {289, 217}, 1},   {{2312, 1736}, {289, 217}, 8}, // exactly 289 × 217 at 1/8
        {{2311, 1729}, {289, 217}, 8}, // 288.9 × 216.1, rounded up as libjpeg does
        {{2304, 1728}, {289, 217}, 4}, // 288 × 216 at 1/8 is too small
        {{578, 434}, {289, 217}, 2},   {{575, 433}, {289, 217}, 1},
        {{292, 217}, {292, 217}, 1},   {{4000, 3000}, {292, 217}, 8}, // fill: each side on its own
        {{300, 3000}, {292, 217}, 1},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_EQ(platform::JpegScaleDenominator(c.picture, c.drawn), c.denominator)
            << c.picture.width() << " x " << c.picture.height();
    }
}

// `drawn` and `visible` are in pixels of the image that is made, `madeRatio` is how many of those
// go to one logical pixel, and `at` is where the image is put, in logical pixels.
struct DeviceCase {
    const char* what;
    QSize picture;
    Mode mode;
    bool whole;
    qreal ratio;
    QRect drawn;
    QRect visible;
    qreal madeRatio;
    QPoint at;
};

TEST(DevicePlacement, MadeForTheDevicePixelsUnlessDrawnAtItsOwnSize) {
    // The logical rectangle is computed first and then multiplied. At ratio 2, {1, 0, 289, 217}
    // becomes {2, 0, 578, 434}; placing directly in a frame of 584 × 434 would give x = 3 instead.
    // At ratio 1.5 the products are rounded: 289 × 1.5 = 433.5 becomes 434, and 325.5 becomes 326.
    const DeviceCase cases[] = {
        {"ratio 1 is the frame's placement",
         {4000, 3000},
         Mode::ShrinkToFit,
         false,
         1,
         {1, 0, 289, 217},
         {1, 0, 289, 217},
         1,
         {1, 0}},
        {"shrunk at ratio 2: twice each way",
         {4000, 3000},
         Mode::ShrinkToFit,
         false,
         2,
         {2, 0, 578, 434},
         {2, 0, 578, 434},
         2,
         {1, 0}},
        {"enlarged at ratio 2",
         {200, 150},
         Mode::Fit,
         false,
         2,
         {2, 0, 578, 434},
         {2, 0, 578, 434},
         2,
         {1, 0}},
        {"fill at ratio 2",
         {4000, 3000},
         Mode::Fill,
         false,
         2,
         {0, 0, 584, 434},
         {0, 0, 584, 434},
         2,
         {0, 0}},
        {"ratio 1.5 rounds",
         {4000, 3000},
         Mode::Fit,
         false,
         1.5,
         {2, 0, 434, 326},
         {2, 0, 434, 326},
         1.5,
         {1, 0}},
        {"own size stays one pixel per logical pixel",
         {4000, 3000},
         Mode::NaturalSize,
         false,
         2,
         {-1854, -1391, 4000, 3000},
         {0, 0, 292, 217},
         1,
         {0, 0}},
        {"small picture kept at its size",
         {200, 150},
         Mode::ShrinkToFit,
         false,
         2,
         {46, 33, 200, 150},
         {46, 33, 200, 150},
         1,
         {46, 33}},
        {"whole picture",
         {4000, 3000},
         Mode::ShrinkToFit,
         true,
         2,
         {0, 0, 4000, 3000},
         {0, 0, 4000, 3000},
         1,
         {0, 0}},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        PictureRequest request = Request(c.mode);
        // Set after `Request` has filled in mode and frame: in the "whole picture" case this flag
        // has to win over both.
        request.wholePicture = c.whole;
        request.devicePixelRatio = c.ratio;
        const platform::DevicePlacement device = platform::PlaceOnDevice(c.picture, request);
        EXPECT_EQ(device.placement.drawn, c.drawn);
        EXPECT_EQ(device.placement.visible, c.visible);
        EXPECT_EQ(device.ratio, c.madeRatio);
        EXPECT_EQ(device.at, c.at);
    }
}

// ---------------------------------------------------------------------------------------------
// Real JPEG files

// The pictures from the outside world lie in the shared folder beside the checkout; a checkout
// without it skips these cases rather than failing on a missing file.
class RealJpegs : public testing::Test {
  protected:
    void SetUp() override {
        // Looks for one file on behalf of the whole folder; the other pictures are expected to lie
        // beside it. Skipping in SetUp keeps the test body from running.
        if (!QFileInfo::exists(TestImage("testorig.jpg"))) {
            GTEST_SKIP() << "no test pictures at " << CB_TEST_IMAGES;
        }
    }
};

// The sizes are those of the file itself, and the position is the corner, because a whole picture
// is not placed in any frame.
TEST_F(RealJpegs, BaselineDecodesWhole) {
    const DecodedPicture picture = platform::DecodePictureFile(Path(TestImage("testorig.jpg")), Whole());
    ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
    EXPECT_EQ(picture.natural, QSize(227, 149));
    EXPECT_EQ(picture.image.size(), QSize(227, 149));
    EXPECT_EQ(picture.at, QPoint(0, 0));
}

TEST_F(RealJpegs, IntegerDctAndArithmeticCodedShowTheSamePicture) {
    // These files are compared with another decode and not with a known pattern, so the test shows
    // that the variants agree with one another.
    const DecodedPicture original = platform::DecodePictureFile(Path(TestImage("testorig.jpg")), Whole());
    ASSERT_TRUE(original.Ok());
    for (const char* name : {"testimgint.jpg", "testimgari.jpg"}) {
        const DecodedPicture picture = platform::DecodePictureFile(Path(TestImage(name)), Whole());
        ASSERT_TRUE(picture.Ok()) << name << ": " << picture.error.toStdString();
        EXPECT_LT(fixtures::MeanDifference(picture.image, original.image), 3.0) << name;
    }
}

TEST_F(RealJpegs, TwelveBitIsRejectedWithTheDecodersNumber) {
    const DecodedPicture picture =
        platform::DecodePictureFile(Path(TestImage("monkey12.jpg")), Request(Mode::ShrinkToFit));
    // `jpegError` carries libjpeg's own message code, and the text shown is built from the same
    // number. Both are checked, since they could drift apart.
    EXPECT_EQ(picture.jpegError, JERR_BAD_PRECISION);
    EXPECT_EQ(picture.error, JpegErrorText(JERR_BAD_PRECISION));
    EXPECT_TRUE(picture.image.isNull());
}

// ---------------------------------------------------------------------------------------------
// Generated JPEG files: scaled and cropped decodes against a whole decode

struct Fixture {
    // Also the name of the generated file, so it must be unique within the table.
    const char* name;
    QSize size;
    JpegOptions options;
};

// 1203 × 901 is odd both ways and a multiple of neither 8 nor 16, so the last blocks of each row
// and column are only partly used and halved colour planes have to round. The 200 × 150 picture is
// smaller than the frame, which makes the Fit requests enlarge it.
const Fixture Fixtures[] = {
    {"ycc420_large", {4000, 3000}, {}},
    {"ycc420_odd", {1203, 901}, {}},
    {"ycc422_odd", {1203, 901}, {.subsampling = Subsampling::S422}},
    {"ycc444_odd", {1203, 901}, {.subsampling = Subsampling::S444}},
    {"gray", {1203, 901}, {.colors = JpegColors::Gray, .subsampling = Subsampling::S444}},
    {"adobe_cmyk",
     {1203, 901},
     {.colors = JpegColors::AdobeCmyk, .subsampling = Subsampling::S444}},
    {"plain_cmyk",
     {1203, 901},
     {.colors = JpegColors::PlainCmyk, .subsampling = Subsampling::S444}},
    {"progressive", {1203, 901}, {.progressive = true}},
    {"small", {200, 150}, {}},
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

// What the decoder is expected to show: the pattern as the JPEG colour model keeps it.
[[nodiscard]] QImage ExpectedPattern(const Fixture& fixture) {
    QImage pattern = jpeg_writer::TestPattern(fixture.size);
    // Only grey files lose something on purpose. The CMYK files are expected to come back looking
    // like the colour pattern they were made from.
    if (fixture.options.colors == JpegColors::Gray) {
        for (int y = 0; y < pattern.height(); ++y) {
            // Treating a line as `QRgb` values needs 32 bits a pixel, so the test pattern has to
            // be in such a format.
            auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < pattern.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgb(g, g, g);
            }
        }
    }
    return pattern;
}

class GeneratedJpegs : public testing::TestWithParam<Fixture> {
  public:
    // Runs once for the suite and not once per test, because encoding the pictures is the slow
    // part. The tests share the files and must leave them unchanged.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        for (const Fixture& f : Fixtures) {
            jpeg_writer::WriteFile(
                FileOf(f), jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(f.size), f.options));
        }
    }
    // Destroying the `QTemporaryDir` removes the folder with the generated files.
    static void TearDownTestSuite() { dir_.reset(); }
    [[nodiscard]] static QString FileOf(const Fixture& f) {
        // Valid only between set-up and tear-down of the suite, while `dir_` points to a folder.
        return dir_->filePath(QLatin1String(f.name) + QStringLiteral(".jpg"));
    }

  private:
    static std::unique_ptr<QTemporaryDir> dir_;
};
std::unique_ptr<QTemporaryDir> GeneratedJpegs::dir_;

TEST_P(GeneratedJpegs, WholeDecodeShowsThePattern) {
    const Fixture& f = GetParam();
    const DecodedPicture picture = platform::DecodePictureFile(Path(FileOf(f)), Whole());
    ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
    EXPECT_EQ(picture.natural, f.size);
    // The format is part of what is promised: CMYK and grey files too come out as RGB32.
    EXPECT_EQ(picture.image.format(), QImage::Format_RGB32);
    EXPECT_LT(fixtures::MeanDifference(picture.image, ExpectedPattern(f)), 3.0);
}

// The whole picture is decoded once. For each request the expected image is cut and scaled from it
// with the computed placement, and then set against a decode made for that request directly.
TEST_P(GeneratedJpegs, ScaledAndCroppedDecodesMatchAWholeDecode) {
    const Fixture& f = GetParam();
    const std::filesystem::path file = Path(FileOf(f));
    const DecodedPicture whole = platform::DecodePictureFile(file, Whole());
    ASSERT_TRUE(whole.Ok());
    // The odd frame and the uncentred request move the cut to other offsets, so the cropped area
    // does not start at the same place in its block each time.
    const struct {
        const char* what;
        PictureRequest request;
    } requests[] = {
        {"shrink-to-fit", Request(Mode::ShrinkToFit)},
        {"fit", Request(Mode::Fit)},
        {"natural size", Request(Mode::NaturalSize)},
        {"natural size, not centred", Request(Mode::NaturalSize, Frame, false)},
        {"natural size, odd frame", Request(Mode::NaturalSize, {101, 77})},
        {"fill", Request(Mode::Fill)},
        {"shrink-to-fit at pixel ratio 2", OnScreen(Request(Mode::ShrinkToFit), 2)},
        {"natural size at pixel ratio 2", OnScreen(Request(Mode::NaturalSize), 2)},
        {"fit at pixel ratio 1.5", OnScreen(Request(Mode::Fit), 1.5)},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.what);
        const platform::DevicePlacement device = platform::PlaceOnDevice(f.size, r.request);
        const QImage expected = platform::ScaleAndCut(whole.image, device.placement);
        const DecodedPicture picture = platform::DecodePictureFile(file, r.request);
        ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
        EXPECT_EQ(picture.natural, f.size);
        EXPECT_EQ(picture.at, device.at);
        EXPECT_EQ(picture.image.devicePixelRatio(), device.ratio);
        // Stops here on a wrong size, because a mean difference is defined only for pictures of
        // the same size.
        ASSERT_EQ(picture.image.size(), device.placement.visible.size());
        EXPECT_LT(fixtures::MeanDifference(picture.image, expected),
                  Tolerance(device.placement, f.size));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GeneratedJpegs, testing::ValuesIn(Fixtures));

// ---------------------------------------------------------------------------------------------
// Damaged and refused files

[[nodiscard]] QByteArray SmallJpeg(bool progressive = false) {
    // 64 × 48 is the size the header tests expect to read back, and small enough that the file's
    // data ends in its first block.
    JpegOptions options;
    options.progressive = progressive;
    return jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern({64, 48}), options);
}

// A progressive file with far too many scans.
[[nodiscard]] QByteArray WithManyScans() {
    return jpeg_writer::WithLastScanRepeated(SmallJpeg(true), platform::MaxProgressiveScans);
}

[[nodiscard]] QByteArray PngBytes() {
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so both must live until the picture is saved.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    jpeg_writer::TestPattern({32, 32}).save(&buffer, "PNG");
    return bytes;
}

struct RefusedCase {
    const char* what;
    QByteArray bytes;
    QString message; // exact, or the start when `prefixOnly`
    bool prefixOnly;
    // False for the row with too many scans alone: its header is in order, and the trouble shows
    // only when the scans are read.
    bool inHeader = true; // the header alone shows it (ReadJpegHeader)
};

TEST(RefusedJpegs, GiveTheMessageForTheErrorBox) {
    // 12000 × 10001 is 120'012'000 pixels, one row more than 120 million. The claimed size is
    // written into a file that really holds 64 × 48, so the refusal has to come from the header
    // and not from the amount of data.
    const RefusedCase cases[] = {
        {"zero bytes", {}, JpegErrorText(JERR_INPUT_EMPTY), false},
        {"PNG content", PngBytes(), JpegErrorText(JERR_NO_SOI), false},
        {"text content", "just some text\n", JpegErrorText(JERR_NO_SOI), false},
        {"truncated header", SmallJpeg().left(30), QStringLiteral("JPEG error #"), true},
        {"claims 60000 x 60000", jpeg_writer::WithClaimedSize(SmallJpeg(), {60000, 60000}),
         QStringLiteral("Picture too large (60000 × 60000 pixels)"), false},
        {"claims just over the limit", jpeg_writer::WithClaimedSize(SmallJpeg(), {12000, 10001}),
         QStringLiteral("Picture too large (12000 × 10001 pixels)"), false},
        {"too many scans", WithManyScans(),
         QStringLiteral("Picture has too many scans (more than %1)")
             .arg(platform::MaxProgressiveScans),
         false, false},
    };
    QTemporaryDir dir;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is written again for every case, so that each file is judged by its
        // content alone.
        const QString file = dir.filePath(QStringLiteral("refused.jpg"));
        jpeg_writer::WriteFile(file, c.bytes);
        // Tried whole and scaled, because the two requests may take different ways through the
        // decoder and the refusal must be the same on both.
        for (const PictureRequest& request : {Whole(), Request(Mode::ShrinkToFit)}) {
            // The bytes alone, and the file as the program reads it: header first, then the rest.
            for (const DecodedPicture& picture : {platform::DecodeJpeg(c.bytes, request),
                                                  platform::DecodePictureFile(Path(file), request)}) {
                EXPECT_FALSE(picture.Ok());
                EXPECT_TRUE(picture.image.isNull());
                // The file itself could be read; it is the content that is refused, so no system
                // error may be reported.
                EXPECT_EQ(picture.readError, 0);
                if (c.prefixOnly) {
                    EXPECT_TRUE(picture.error.startsWith(c.message))
                        << picture.error.toStdString();
                    // Which libjpeg error a cut header raises is left open, as long as there is
                    // one.
                    EXPECT_GT(picture.jpegError, 0);
                } else {
                    EXPECT_EQ(picture.error, c.message);
                }
            }
        }
        // What the header shows is found before any pixel is decoded, with the same message.
        for (const DecodedPicture& header :
             {platform::ReadJpegHeader(c.bytes), platform::ReadPictureHeader(Path(file))}) {
            // The expected text is taken from a full decode of the same bytes, which ties the two
            // functions to one wording.
            if (c.inHeader) {
                EXPECT_EQ(header.error, platform::DecodeJpeg(c.bytes, Whole()).error);
            } else {
                EXPECT_TRUE(header.Ok()) << header.error.toStdString();
                EXPECT_EQ(header.natural, QSize(64, 48));
            }
            EXPECT_TRUE(header.image.isNull());
        }
    }
}

// Application segments of 60 kB each after the start of the file: the header runs on far past
// the first bytes that a header is looked for in.
[[nodiscard]] QByteArray WithLongHeader(const QByteArray& jpeg, int segments) {
    QByteArray filler;
    for (int i = 0; i < segments; ++i) {
        // A segment's length counts its own two bytes but not the marker, so 59'998 bytes of
        // filler follow and a segment takes 60'002 bytes in the file. The length is stored with
        // its high byte first.
        constexpr int Length = 60000;
        filler += QByteArray("\xFF\xEF", 2);
        filler += char(Length >> 8);
        filler += char(Length & 0xFF);
        filler += QByteArray(Length - 2, 'x');
    }
    // The first two bytes are the start-of-image marker, which has to stay in front; the segments
    // go between it and the rest.
    return jpeg.left(2) + filler + jpeg.mid(2);
}

TEST(JpegHeader, ReadsAHeaderLongerThanItsFirstLook) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long-header.jpg"));
    const QByteArray jpeg = WithLongHeader(SmallJpeg(), 3);
    jpeg_writer::WriteFile(file, jpeg);

    // The first block alone ends inside the header: only more of the file can tell.
    bool endedEarly = false;
    // 65'536 bytes end inside the second segment, which runs from 60'004 to 120'006. `endedEarly`
    // tells this case, where more data would help, from a header that is wrong.
    const DecodedPicture first = platform::ReadJpegHeader(jpeg.left(64 * 1024), &endedEarly);
    EXPECT_TRUE(endedEarly);
    EXPECT_FALSE(first.Ok());
    // The flag is still true from the call before, so the function has to write false itself.
    const DecodedPicture whole = platform::ReadJpegHeader(jpeg, &endedEarly);
    EXPECT_FALSE(endedEarly);
    EXPECT_TRUE(whole.Ok()) << whole.error.toStdString();

    const DecodedPicture header = platform::ReadPictureHeader(Path(file));
    EXPECT_TRUE(header.Ok()) << header.error.toStdString();
    EXPECT_EQ(header.natural, QSize(64, 48));
    // Cut inside the long header: the same error as the whole decode gives.
    const QByteArray cutBytes = jpeg.left(150000);
    // 150'000 bytes end in the third segment, where the file now stops for good. The missing data
    // must then be reported as an error and not as a call for more.
    jpeg_writer::WriteFile(file, cutBytes);
    const DecodedPicture cut = platform::ReadPictureHeader(Path(file));
    EXPECT_FALSE(cut.Ok());
    EXPECT_EQ(cut.error, platform::DecodeJpeg(cutBytes, Whole()).error);
    EXPECT_EQ(cut.error, platform::DecodePictureFile(Path(file), Whole()).error);
}

TEST(JpegCancel, ASetFlagStopsTheDecodeWithoutAPicture) {
    QTemporaryDir dir;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        JpegOptions options;
        options.progressive = progressive;
        const QString file = dir.filePath(QStringLiteral("cancelled.jpg"));
        const QByteArray jpeg =
            jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern({640, 480}), options);
        jpeg_writer::WriteFile(file, jpeg);
        platform::CancelFlag cancel;
        // Set before the decode begins, so the outcome does not depend on how fast the machine is.
        cancel.Set();
        for (const PictureRequest& request : {Whole(), Request(Mode::ShrinkToFit)}) {
            for (const DecodedPicture& picture :
                 {platform::DecodeJpeg(jpeg, request, &cancel),
                  platform::DecodePictureFile(Path(file), request, &cancel)}) {
                // `cancelled` is checked apart from `Ok()`, so that a caller can tell a dropped
                // decode from a broken file and show no error for it.
                EXPECT_TRUE(picture.cancelled);
                EXPECT_FALSE(picture.Ok());
                EXPECT_TRUE(picture.image.isNull());
            }
        }
    }
}

TEST(RefusedJpegs, UnreadableFileSaysSo) {
    QTemporaryDir dir;
    // A folder with a picture's name exists, yet cannot be read as a file. It must give the same
    // kind of message as a missing one.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    for (const char* name : {"missing.jpg", "folder.jpg"}) {
        const QString file = dir.filePath(QLatin1String(name));
        for (const DecodedPicture& picture : {platform::DecodePictureFile(Path(file), Whole()),
                                              platform::ReadPictureHeader(Path(file))}) {
            EXPECT_TRUE(picture.error.startsWith(QStringLiteral("Cannot open file \"") + file))
                << picture.error.toStdString();
            // No JPEG error is set, since the decoder never received any data.
            EXPECT_EQ(picture.jpegError, 0);
        }
    }
}

TEST(DamagedJpegs, TruncatedDataShowsWhatCouldBeRead) {
    QTemporaryDir dir;
    const QSize size(640, 480);
    for (const bool progressive : {false, true}) {
        JpegOptions options;
        options.progressive = progressive;
        const QByteArray jpeg = jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(size), options);
        const QString file = dir.filePath(QStringLiteral("truncated.jpg"));
        // Keeps the first two fifths of the bytes. The header survives, so size and format are
        // known, and only picture data is missing.
        jpeg_writer::WriteFile(file, jpeg.left(jpeg.size() * 2 / 5));
        const DecodedPicture whole = platform::DecodePictureFile(Path(file), Whole());
        ASSERT_TRUE(whole.Ok()) << whole.error.toStdString();
        EXPECT_EQ(whole.image.size(), size);
        // A baseline file stores its rows from top to bottom, so the top 96 of 480 rows lie well
        // before the cut. A progressive file stores the whole picture in ever finer scans, and a
        // cut blurs all of it, so there are no finished rows to compare.
        if (!progressive) {
            // The rows before the cut are all there.
            const QRect top(0, 0, size.width(), size.height() / 5);
            EXPECT_LT(fixtures::MeanDifference(whole.image.copy(top),
                                               jpeg_writer::TestPattern(size).copy(top)),
                      3.0);
        }
        // The same damaged file must also survive the decodes that scale or crop.
        for (const Mode mode : {Mode::ShrinkToFit, Mode::NaturalSize, Mode::Fit}) {
            const DecodedPicture picture = platform::DecodePictureFile(Path(file), Request(mode));
            EXPECT_TRUE(picture.Ok()) << picture.error.toStdString();
            EXPECT_FALSE(picture.image.isNull());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting across threads

void WaitIdle(const platform::Worker& worker) {
    // `qWaitFor` runs the event loop, which is what hands results over. Sleeping instead would
    // never see the worker become idle.
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return worker.Idle(); }, 30000));
}

// A job that runs until it is cancelled, saying when it has begun.
auto RunUntilCancelled(std::atomic<bool>& began, int result) {
    // `began` is held by reference and has to outlive the job. The result is returned even after
    // cancelling, so that tests can see it is not handed over.
    return [&began, result](const platform::CancelFlag& cancel) {
        began = true;
        while (!cancel.IsSet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    };
}

// Spins without handing over results, which only the event loop does.
void WaitFor(const std::atomic<bool>& flag) {
    while (!flag) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---------------------------------------------------------------------------------------------
// A medium of one picture file in memory, that fails where it is told to, as a disc does

class MemoryMedium : public medium::Medium {
  public:
    static constexpr const char* Name = "picture.jpg";

    explicit MemoryMedium(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // The knobs are plain members, set before the medium is given to a load. After that the worker
    // reads them without a lock.
    int openError = 0;    // what Open answers instead of opening, when not 0
    int failingRead = -1; // the read (counted from 0) that fails with EIO
    // Runs on the worker before each read, with the read's number: may hold it.
    std::function<void(int read)> beforeRead;
    // Atomic because the worker counts while the test's thread looks.
    std::atomic<int> reads{0};

    [[nodiscard]] medium::Kind Status(const std::string& path, int* error) override {
        const medium::Kind kind = path.empty()  ? medium::Kind::Folder
                                  : path == Name ? medium::Kind::File
                                                 : medium::Kind::Missing;
        if (error != nullptr) {
            *error = kind == medium::Kind::Missing ? ENOENT : 0;
        }
        return kind;
    }
    [[nodiscard]] int List(const std::string& path,
                           std::vector<medium::Entry>& entries) override {
        entries.clear();
        // Only the root can be listed. The picture itself is a file, so listing it gives ENOTDIR,
        // and other names give ENOENT.
        if (!path.empty()) {
            return Status(path, nullptr) == medium::Kind::Missing ? ENOENT : ENOTDIR;
        }
        entries.push_back({Name, medium::Kind::File});
        return 0;
    }
    [[nodiscard]] int Open(const std::string& path, std::unique_ptr<medium::File>& file) override {
        // The set error comes before the name is looked at, so it stands for a medium that cannot
        // open anything.
        if (openError != 0) {
            return openError;
        }
        if (path != Name) {
            return ENOENT;
        }
        file = std::make_unique<OpenFile>(*this);
        return 0;
    }
    [[nodiscard]] int LocalFolder(const std::string& /*path*/,
                                  std::filesystem::path& /*folder*/) override {
        // There is no folder on disc behind this medium, so its content can be reached only
        // through `Open` and `ReadAt`.
        return ENOTSUP;
    }
    [[nodiscard]] std::filesystem::path Location() const override { return "/memory"; }

  private:
    class OpenFile : public medium::File {
      public:
        explicit OpenFile(MemoryMedium& medium) : medium_(medium) {}
        [[nodiscard]] std::int64_t Size() const override { return medium_.bytes_.size(); }
        // A constant time makes the file look unchanged however often it is opened.
        [[nodiscard]] std::int64_t Modified() const override { return 1; }
        std::int64_t ReadAt(std::int64_t offset, char* buffer, std::int64_t size) override {
            // Counts every read, also one that is about to fail. The number belongs to the medium
            // and not to the file, so it runs on when the picture is opened again.
            const int read = medium_.reads++;
            // The hook runs before the failure is decided and before any byte is copied, so a test
            // that holds it holds the read in the middle.
            if (medium_.beforeRead) {
                medium_.beforeRead(read);
            }
            if (read == medium_.failingRead) {
                return -EIO;
            }
            // Bounds the copy to what is left of the file: with 100 bytes, a read of 64 at offset
            // 90 gives 10. At or past the end the count is 0, the usual sign of the end of a file.
            const std::int64_t count = std::clamp<std::int64_t>(Size() - offset, 0, size);
            std::copy_n(medium_.bytes_.constData() + offset, count, buffer);
            return count;
        }

      private:
        // A plain reference: the file does not keep its medium alive, so the medium has to outlast
        // every file opened on it.
        MemoryMedium& medium_;
    };

    QByteArray bytes_;
};

// The picture of `disc`, or one whose look-up meets `lookupError` before it reaches the file.
[[nodiscard]] platform::PictureSource SourceOn(const std::shared_ptr<MemoryMedium>& disc,
                                               int lookupError = 0) {
    // The look-up runs later, on the worker, so it holds a share of the medium. The name in front
    // is the same for every disc made here.
    return {"memory:picture.jpg", [disc, lookupError](const platform::CancelFlag&) {
                platform::PictureFile found;
                found.name = MemoryMedium::Name;
                found.shownAs = QString::fromStdString((disc->Location() / found.name).string());
                // With a look-up error the file is never opened, which keeps "cannot look it up"
                // apart from "cannot open it".
                found.error = lookupError != 0 ? lookupError : disc->Open(found.name, found.file);
                return found;
            }};
}

// A source whose look-up finds no file.
[[nodiscard]] platform::PictureSource NoFile() {
    // A default `PictureFile` has neither a file nor an error, which is how a source says that
    // there is nothing to show.
    return {"nowhere", [](const platform::CancelFlag&) { return platform::PictureFile{}; }};
}

// A small JPEG file that takes `blocks` blocks of the medium: what follows the picture's end is
// never decoded, but read all the same.
[[nodiscard]] QByteArray JpegOfBlocks(int blocks) {
    QByteArray jpeg = SmallJpeg();
    // Padded to exactly `blocks` × `ReadBlock` bytes. The JPEG has to be smaller than that, or the
    // length of the padding would be negative.
    jpeg.append(QByteArray(blocks * medium::ReadBlock - jpeg.size(), '\0'));
    return jpeg;
}

[[nodiscard]] QString SystemError(int error) {
    // Made by the same system call the messages rely on, so that the comparison holds in any
    // language setting.
    return QString::fromLocal8Bit(std::strerror(error));
}

// ---------------------------------------------------------------------------------------------
// The picture control

void Settle(platform::TImage& image);

using platform::LoadOutcome;

// How a load ended, as the control tells it.
struct Ending {
    LoadOutcome outcome;
    QString message;
};

// Every end of a load that a control tells, in order.
class LoadLog {
  public:
    explicit LoadLog(platform::TImage& image) {
        // `context_` is the receiver, so the connection ends with the log. A log may therefore go
        // away before the image it listens to.
        QObject::connect(&image, &platform::TImage::LoadFinished, &context_,
                         [this](LoadOutcome outcome, const QString& message) {
                             endings_.push_back({outcome, message});
                         });
    }
    [[nodiscard]] const std::vector<Ending>& Endings() const { return endings_; }
    // Waits until `count` loads in all have ended.
    [[nodiscard]] bool WaitFor(std::size_t count) {
        // `count` is the total since the log was made, not the number still to come. Callers take
        // the number of endings before they start a load and wait for one more.
        return QTest::qWaitFor([this, count] { return endings_.size() >= count; }, 30000);
    }

  private:
    QObject context_;
    std::vector<Ending> endings_;
};

class PictureControl : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // One picture larger than the frame both ways and one smaller both ways, so that each
        // display mode has a visible effect on at least one of them.
        large_ = dir_.filePath(QStringLiteral("large.jpg"));
        small_ = dir_.filePath(QStringLiteral("small.jpg"));
        jpeg_writer::WriteFile(large_,
                               jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(LargeSize)));
        jpeg_writer::WriteFile(small_,
                               jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(SmallSize)));
    }

    [[nodiscard]] QString Write(const char* name, const QByteArray& bytes) const {
        const QString file = dir_.filePath(QLatin1String(name));
        jpeg_writer::WriteFile(file, bytes);
        return file;
    }

    [[nodiscard]] static platform::PictureSource Source(const QString& file) {
        return platform::LocalPictureSource(Path(file));
    }
    [[nodiscard]] static QImage Shown(platform::TImage& image) {
        // `grab` draws the control even when it is hidden. The common format makes images
        // comparable with `==`.
        return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What the control shows against the whole decode placed by the drawing rule.
    static void ExpectShownAsPlaced(platform::TImage& image, const QString& file,
                                    const PictureRequest& request) {
        // Without this wait the grab could still show the picture or the mode from before.
        Settle(image);
        const DecodedPicture whole = platform::DecodePictureFile(Path(file), Whole());
        // Placed in logical pixels, as the control is grabbed. Only the visible part is compared;
        // the background around it is left out.
        const platform::Placement placement = platform::PlaceInFrame(whole.natural, request);
        const QImage expected = platform::ScaleAndCut(whole.image, placement);
        EXPECT_LT(fixtures::MeanDifference(Shown(image).copy(placement.visible), expected),
                  Tolerance(placement, whole.natural));
    }

    static constexpr QSize LargeSize{1203, 901};
    static constexpr QSize SmallSize{200, 150};
    QTemporaryDir dir_;
    QString large_;
    QString small_;
};

// Waits until the control shows what it was last asked for: its decodes run on its worker.
void Settle(platform::TImage& image) {
    // Waits for the end of loading, whatever that end is; a load that failed settles as well.
    // Unlike `WaitIdle`, it says nothing of other jobs on the worker.
    ASSERT_TRUE(QTest::qWaitFor([&image] { return !image.Loading(); }, 30000));
}

void SetMode(platform::TImage& image, Mode mode) {
    // The two setters act one after the other, so a change from ShrinkToFit to Fill passes through
    // natural size. What matters to the tests is the mode reached in the end.
    image.SetProportional(mode == Mode::ShrinkToFit || mode == Mode::Fit);
    image.SetStretch(mode == Mode::Fit || mode == Mode::Fill);
}

TEST_F(PictureControl, ChangingTheDisplayModeDrawsThePictureAgain) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    image.LoadFrom(Source(large_));
    Settle(image);
    // The picture's own size, 1203 × 901, and not the size at which it is drawn in the frame.
    EXPECT_EQ(image.PictureSize(), LargeSize);
    // Each step starts from the mode before it. The return to the first mode comes after the
    // picture was drawn cropped and distorted, which must leave no trace.
    const struct {
        const char* what;
        Mode mode;
    } steps[] = {{"shrink-to-fit", Mode::ShrinkToFit},
                 {"natural size", Mode::NaturalSize},
                 {"fit", Mode::Fit},
                 {"fill", Mode::Fill},
                 {"shrink-to-fit again", Mode::ShrinkToFit}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        SetMode(image, step.mode);
        ExpectShownAsPlaced(image, large_, Request(step.mode));
    }
}

TEST_F(PictureControl, SmallPictureIsEnlargedOnlyInFitDisplay) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    image.LoadFrom(Source(small_));
    // In this mode the picture lies at its own 200 × 150 in the middle of the frame, at (46, 33).
    // Fit then draws it at 289 × 217.
    ExpectShownAsPlaced(image, small_, Request(Mode::ShrinkToFit));
    SetMode(image, Mode::Fit);
    ExpectShownAsPlaced(image, small_, Request(Mode::Fit));
}

TEST_F(PictureControl, ResizingTheControlDrawsForTheNewFrame) {
    platform::TImage image; // hidden and empty-sized when loaded
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    // Loaded before the control has its size, so the decode made for this load cannot be the one
    // finally shown.
    image.LoadFrom(Source(large_));
    image.resize(Frame);
    // A hidden control learns of its new size when it is next drawn, and is drawn again.
    (void)Shown(image);
    ExpectShownAsPlaced(image, large_, Request(Mode::ShrinkToFit));
}

TEST_F(PictureControl, FailedLoadKeepsThePictureShownBefore) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    LoadLog log(image);
    image.LoadFrom(Source(large_));
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
    const QImage before = Shown(image);

    // The files are written while the table is built, before the first failing load. The image
    // still shows the large picture at that point.
    const struct {
        const char* what;
        QString file;
        LoadOutcome outcome;
        QString message; // its start; none for a file that is not there
    } failures[] = {
        {"empty JPEG", Write("empty.jpg", {}), LoadOutcome::Failed,
         JpegErrorText(JERR_INPUT_EMPTY)},
        {"PNG named .jpg", Write("png.jpg", PngBytes()), LoadOutcome::Failed,
         JpegErrorText(JERR_NO_SOI)},
        {"unknown extension", Write("picture.xyz", PngBytes()), LoadOutcome::Failed,
         QStringLiteral("Unknown picture file extension (.xyz)")},
        {"JPEG named .png", Write("jpeg.png", SmallJpeg()), LoadOutcome::Failed,
         QStringLiteral("Cannot read picture \"") + dir_.filePath(QStringLiteral("jpeg.png"))},
        {"missing", dir_.filePath(QStringLiteral("missing.jpg")), LoadOutcome::Missing, {}},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Counted before the load is started, so that the wait below is for the ending of this
        // very load.
        const std::size_t ended = log.Endings().size();
        image.LoadFrom(Source(f.file));
        ASSERT_TRUE(log.WaitFor(ended + 1));
        const Ending& ending = log.Endings().back();
        EXPECT_EQ(ending.outcome, f.outcome);
        // Every text starts with an empty one, so a missing file's silence has to be checked
        // separately.
        if (f.message.isEmpty()) {
            EXPECT_TRUE(ending.message.isEmpty()) << ending.message.toStdString();
        } else {
            EXPECT_TRUE(ending.message.startsWith(f.message)) << ending.message.toStdString();
        }
        EXPECT_FALSE(image.Loading());
        EXPECT_EQ(image.PictureSize(), LargeSize);
        // Compared pixel for pixel: nothing at all may be drawn anew after a failure.
        EXPECT_EQ(Shown(image), before);
    }
    // A later change of mode still draws the picture that stayed.
    SetMode(image, Mode::NaturalSize);
    // The redraw has to go back to the large file, although the source asked for last was a
    // different one that failed.
    ExpectShownAsPlaced(image, large_, Request(Mode::NaturalSize));
}

TEST_F(PictureControl, ALoadSaysWhetherTheFileIsMissingOrTheMediumCannotBeRead) {
    // Makes a fresh medium and lets the case spoil it. With five blocks there is a read number 3,
    // which lies well behind the header.
    const auto disc = [](auto&& fail) {
        auto medium = std::make_shared<MemoryMedium>(JpegOfBlocks(5));
        fail(*medium);
        return medium;
    };
    const QString onDisc = QStringLiteral("\"/memory/picture.jpg\": ");
    // The error decides the outcome: ENOENT means missing and is told without a message, EIO means
    // that the medium is unreadable, and EACCES is a plain failure of this one file.
    const struct {
        const char* what;
        platform::PictureSource source;
        LoadOutcome outcome;
        QString message; // exact
    } cases[] = {
        {"a source that finds no file", NoFile(), LoadOutcome::Missing, {}},
        {"a local file that is not there", Source(dir_.filePath(QStringLiteral("missing.jpg"))),
         LoadOutcome::Missing, {}},
        {"a file gone between its look-up and its opening",
         SourceOn(disc([](MemoryMedium& m) { m.openError = ENOENT; })), LoadOutcome::Missing, {}},
        {"a look-up that cannot read the medium",
         SourceOn(disc([](MemoryMedium&) {}), EIO), LoadOutcome::Unreadable,
         QStringLiteral("Cannot open file \"/memory/picture.jpg\": ") + SystemError(EIO)},
        {"a file the medium cannot open",
         SourceOn(disc([](MemoryMedium& m) { m.openError = EIO; })), LoadOutcome::Unreadable,
         QStringLiteral("Cannot open file ") + onDisc + SystemError(EIO)},
        {"a header the medium cannot read",
         SourceOn(disc([](MemoryMedium& m) { m.failingRead = 0; })), LoadOutcome::Unreadable,
         QStringLiteral("Cannot read file ") + onDisc + SystemError(EIO)},
        {"a later block the medium cannot read",
         SourceOn(disc([](MemoryMedium& m) { m.failingRead = 3; })), LoadOutcome::Unreadable,
         QStringLiteral("Cannot read file ") + onDisc + SystemError(EIO)},
        // Refused by its permissions: the file's fault, not the medium's.
        {"a file that may not be read",
         SourceOn(disc([](MemoryMedium& m) { m.openError = EACCES; })), LoadOutcome::Failed,
         QStringLiteral("Cannot open file ") + onDisc + SystemError(EACCES)},
    };
    platform::TImage image;
    image.resize(Frame);
    LoadLog log(image);
    // An unspoilt medium is loaded first, so that each later case has a picture of 64 × 48 that
    // must survive it.
    image.LoadFrom(SourceOn(disc([](MemoryMedium&) {})));
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
    ASSERT_EQ(image.PictureSize(), QSize(64, 48));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t ended = log.Endings().size();
        image.LoadFrom(c.source);
        ASSERT_TRUE(log.WaitFor(ended + 1));
        EXPECT_EQ(log.Endings().back().outcome, c.outcome);
        EXPECT_EQ(log.Endings().back().message, c.message);
        EXPECT_EQ(image.PictureSize(), QSize(64, 48));
    }
}

// What catalogue-check says of a preview on a folder or in a disc image: what a selection's load
// would say, from the header alone.
TEST(PictureHeaderOnAMedium, SaysWhatALoadWouldSay) {
    const QString shownAs = QStringLiteral("/memory/picture.jpg");
    const QString onDisc = QStringLiteral("\"/memory/picture.jpg\": ");
    const struct {
        const char* what;
        std::function<void(MemoryMedium&)> fail;
        QString message; // exact; empty: the header is read
    } cases[] = {
        {"a picture", [](MemoryMedium&) {}, {}},
        {"a file the medium cannot open", [](MemoryMedium& m) { m.openError = EIO; },
         QStringLiteral("Cannot open file ") + onDisc + SystemError(EIO)},
        {"a header the medium cannot read", [](MemoryMedium& m) { m.failingRead = 0; },
         QStringLiteral("Cannot read file ") + onDisc + SystemError(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new medium for each case, since a spoilt one stays spoilt and its count of reads goes
        // on.
        MemoryMedium disc(JpegOfBlocks(5));
        c.fail(disc);
        const DecodedPicture header =
            platform::ReadPictureHeader(disc, MemoryMedium::Name, shownAs);
        EXPECT_EQ(header.error, c.message);
        // After an error the size must be the default `QSize()`, which is invalid, and not one
        // left half filled.
        EXPECT_EQ(header.natural, c.message.isEmpty() ? QSize(64, 48) : QSize());
        EXPECT_TRUE(header.image.isNull());
        // The header lies in the first block: the rest of the file is not read.
        EXPECT_LE(disc.reads.load(), 1);
    }
}

TEST_F(PictureControl, ACancelledLoadStopsReadingWithinOneBlock) {
    const struct {
        const char* what;
        int cancelDuring; // the read (from 0) under way when the load is dropped
        bool byNewerLoad;
    } cases[] = {
        {"cancelled while the header is read", 0, false},
        {"superseded while the picture is read", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> reading{false};
        std::atomic<bool> release{false};
        const auto disc = std::make_shared<MemoryMedium>(JpegOfBlocks(40));
        // The hook holds the worker inside the chosen read until the test lets go, so the load is
        // dropped at a known point. `at` is copied into the hook.
        disc->beforeRead = [&reading, &release, at = c.cancelDuring](int read) {
            if (read == at) {
                reading = true;
                WaitFor(release);
            }
        };
        const auto unblock = qScopeGuard([&release] { release = true; });
        platform::TImage image;
        image.resize(Frame);
        LoadLog log(image);
        image.LoadFrom(SourceOn(disc));
        // Waits with the event loop running, as the load may need it before the worker gets to the
        // chosen read.
        ASSERT_TRUE(QTest::qWaitFor([&reading] { return reading.load(); }, 30000));
        if (c.byNewerLoad) {
            image.LoadFrom(Source(small_));
        } else {
            image.CancelLoad();
        }
        release = true;
        WaitIdle(*image.DecodeWorker());
        EXPECT_GE(disc->reads, c.cancelDuring + 1);
        // The read under way is finished and at most one more may have begun. Dropped during read
        // 3, the count ends at 4 or 5 of 40 blocks.
        EXPECT_LE(disc->reads, c.cancelDuring + 2);
        EXPECT_EQ(image.DecodeWorker()->Counts().cancelled, 1);
        if (c.byNewerLoad) {
            // The superseded load ends without a signal, so the one ending belongs to the newer
            // load.
            ASSERT_EQ(log.Endings().size(), 1U);
            EXPECT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
            EXPECT_EQ(image.PictureSize(), SmallSize);
        } else {
            // A load cancelled by the caller tells nothing, not even a failure, and leaves the
            // control as empty as it was.
            EXPECT_TRUE(log.Endings().empty());
            EXPECT_FALSE(image.HasPicture());
        }
    }
}

TEST_F(PictureControl, DecoderIsChosenByTheExtension) {
    const QByteArray jpeg = jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(SmallSize));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    jpeg_writer::TestPattern(SmallSize).save(&buffer, "PNG");
    const struct {
        const char* name;
        const QByteArray& bytes;
    } files[] = {
        {"a.JPG", jpeg}, {"b.jpeg", jpeg}, {"c.Jpe", jpeg}, {"d.jfif", jpeg}, {"e.png", png}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // A new control for each file; otherwise the picture of the row before, which has the same
        // size, could hide a failed load.
        platform::TImage image;
        image.resize(Frame);
        image.LoadFrom(Source(Write(f.name, f.bytes)));
        Settle(image);
        EXPECT_EQ(image.PictureSize(), SmallSize);
        EXPECT_TRUE(image.HasPicture());
    }
}

TEST_F(PictureControl, AutoSizeTakesThePicturesSizeAndDrawsItWhole) {
    platform::TImage image;
    image.SetAutoSize(true);
    image.resize(168, 165);
    // The large picture first and then the small one: the control has to shrink as well as grow.
    for (const QString& file : {large_, small_}) {
        image.LoadFrom(Source(file));
        Settle(image);
        const DecodedPicture whole = platform::DecodePictureFile(Path(file), Whole());
        EXPECT_EQ(image.size(), whole.natural);
        EXPECT_EQ(image.sizeHint(), whole.natural);
        // Equal to the last pixel, because at the picture's own size nothing is scaled or cut.
        EXPECT_EQ(Shown(image), whole.image);
    }
}

TEST_F(PictureControl, ArtworkIsDrawnAtItsSizeFromTheCorner) {
    const QImage art = jpeg_writer::TestPattern({100, 80});
    platform::TImage image;
    image.resize(50, 40);
    // A picture given directly is shown at once, so there is no need to wait before grabbing.
    image.SetPicture(art);
    EXPECT_EQ(Shown(image), art.copy(0, 0, 50, 40));
    image.SetCenter(true);
    // Centred, the picture lies at (50 − 100) / 2 = −25 and (40 − 80) / 2 = −20, so the control
    // shows the art from (25, 20) on.
    EXPECT_EQ(Shown(image), art.copy(25, 20, 50, 40));
}

TEST_F(PictureControl, ClearEmptiesTheControl) {
    platform::TImage image;
    image.resize(Frame);
    // The look of an empty control is taken from the control itself, so the test does not depend
    // on the background colour.
    const QImage empty = Shown(image);
    image.LoadFrom(Source(small_));
    Settle(image);
    ASSERT_NE(Shown(image), empty);
    image.Clear();
    EXPECT_FALSE(image.HasPicture());
    EXPECT_TRUE(image.PictureSize().isEmpty());
    EXPECT_EQ(Shown(image), empty);
    // A change of mode normally decodes the last source again. After `Clear` that source must be
    // forgotten too, or the picture would come back.
    SetMode(image, Mode::Fit); // nothing to draw again
    EXPECT_FALSE(image.Loading());
    EXPECT_EQ(Shown(image), empty);
}

TEST_F(PictureControl, WithoutPictureStillGetsTheMouse) {
    QWidget window;
    window.resize(400, 300);
    auto* image = new platform::TImage(&window);
    image->setGeometry(10, 10, 100, 80);
    window.show();
    // The window has to be on the screen before mouse events are sent to the control.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(image, &platform::TImage::Click);
    QSignalSpy moves(image, &platform::TImage::MouseMove);

    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(image, Qt::RightButton, {}, QPoint(50, 40));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(50, 40));
    // x = 150 lies beyond the control's width of 100. A press inside that is released outside is
    // no click.
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(150, 40)); // released outside
    EXPECT_EQ(clicks.count(), 1);

    const int before = static_cast<int>(moves.count());
    QTest::mouseMove(image, QPoint(20, 20));
    QTest::mouseMove(image, QPoint(30, 25));
    // At least two, because the window system may add moves of its own. The count before is
    // subtracted for the same reason.
    EXPECT_GE(moves.count(), before + 2);
}

TEST_F(PictureControl, ASupersededLoadIsNeverShown) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    LoadLog log(image);
    // Both loads are asked for before any result can come back: the first one's is stale.
    image.LoadFrom(Source(large_));
    image.LoadFrom(Source(small_));
    Settle(image);
    // Anything still on its way has arrived by the time the worker is idle.
    WaitIdle(*image.DecodeWorker());
    ASSERT_EQ(log.Endings().size(), 1U);
    EXPECT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
    EXPECT_EQ(image.PictureSize(), SmallSize);
    ExpectShownAsPlaced(image, small_, Request(Mode::ShrinkToFit));
    const platform::WorkerCounts counts = image.DecodeWorker()->Counts();
    EXPECT_EQ(counts.submitted, 2);
    EXPECT_EQ(counts.delivered, 1);
    // The first job was either still waiting, which gives one started and none cancelled, or
    // already running, which gives two and one. A job dropped before it began thus counts as
    // neither started nor cancelled.
    EXPECT_EQ(counts.started, 1 + counts.cancelled);
}

TEST_F(PictureControl, APrefetchedPictureIsShownAtOnce) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    // 32 << 20 is 32 MiB, far more than the decoded pictures here need, so nothing is dropped for
    // lack of room.
    image.SetCacheBytes(32 << 20);
    image.Prefetch({Source(large_)});
    // Waits for the delivered result and not for `Loading()`, which concerns what is to be shown.
    // The pointer is checked because the control may have no worker yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&image] {
            return image.DecodeWorker() != nullptr && image.DecodeWorker()->Counts().delivered == 1;
        },
        30000));
    LoadLog log(image);
    image.LoadFrom(Source(large_));
    // No event loop runs between the load and these checks, so the picture and its signal must
    // both come from within `LoadFrom`.
    EXPECT_FALSE(image.Loading());
    ASSERT_EQ(log.Endings().size(), 1U);
    EXPECT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
    EXPECT_EQ(image.PictureSize(), LargeSize);
    ExpectShownAsPlaced(image, large_, Request(Mode::ShrinkToFit));
    // Another display mode is another request: decoded anew.
    SetMode(image, Mode::Fit);
    EXPECT_TRUE(image.Loading());
    ExpectShownAsPlaced(image, large_, Request(Mode::Fit));
    // The prefetch and the decode for Fit. The load between them was served from the cache and
    // added no job.
    EXPECT_EQ(image.DecodeWorker()->Counts().delivered, 2);
}

TEST_F(PictureControl, APrefetchGivesWayToALoadOfAnotherControlOnItsWorker) {
    platform::Worker head; // one read head, as the preview and the viewer share
    std::atomic<bool> reading{false};
    std::atomic<bool> release{false};
    const auto disc = std::make_shared<MemoryMedium>(JpegOfBlocks(40));
    // Holds the prefetch inside its first read, so that it is certainly running when the viewer
    // asks for its picture.
    disc->beforeRead = [&reading, &release](int read) {
        if (read == 0) {
            reading = true;
            WaitFor(release);
        }
    };
    const auto unblock = qScopeGuard([&release] { release = true; });
    platform::TImage preview;
    preview.resize(Frame);
    // The second argument is the priority of the control's loads on the shared worker: 2 for the
    // preview and 1 for the viewer. The prefetch has to rank below both.
    preview.SetWorker(&head, 2);
    preview.SetCacheBytes(32 << 20);
    platform::TImage viewer;
    viewer.SetAutoSize(true);
    viewer.SetWorker(&head, 1);
    EXPECT_EQ(preview.DecodeWorker(), &head);

    preview.LoadFrom(Source(small_));
    preview.Prefetch({SourceOn(disc)}); // once the small picture is shown
    ASSERT_TRUE(QTest::qWaitFor([&reading] { return reading.load(); }, 30000));
    LoadLog viewed(viewer);
    viewer.LoadFrom(Source(large_));
    // Let go only after the viewer's load is posted, so the prefetch finds itself cancelled when
    // its first read returns. That is why exactly one read is expected below.
    release = true;
    ASSERT_TRUE(viewed.WaitFor(1));
    EXPECT_EQ(viewed.Endings().back().outcome, LoadOutcome::Shown);
    EXPECT_EQ(viewer.PictureSize(), LargeSize);
    WaitIdle(head);
    EXPECT_EQ(disc->reads, 1);
    const platform::WorkerCounts counts = head.Counts();
    // The small picture, the prefetch and the viewer's picture were posted. The prefetch is the
    // one cancelled, so two results arrive.
    EXPECT_EQ(counts.submitted, 3);
    EXPECT_EQ(counts.delivered, 2);
    EXPECT_EQ(counts.cancelled, 1);
}

// What a listener asks of the worker when a load ends (the window's check for a full-size picture)
// goes before the neighbours' prefetch, and does not cancel it.
TEST_F(PictureControl, WhatALoadsEndAsksForGoesBeforeThePrefetchWithoutDroppingIt) {
    platform::Worker head;
    platform::TImage image;
    image.resize(Frame);
    image.SetWorker(&head, 2);
    image.SetCacheBytes(32 << 20);
    int answered = 0;
    QObject context;
    // The listener posts its job from inside the signal, at priority 1. A job of higher priority
    // cancels a yielding one posted before it, so both can be delivered only if the prefetch is
    // posted after the listeners have run.
    QObject::connect(&image, &platform::TImage::LoadFinished, &context, [&head, &answered] {
        head.Start([](const platform::CancelFlag&) { return 0; }, [&answered](int) { ++answered; },
                   1);
    });
    image.LoadFrom(Source(small_));
    image.Prefetch({Source(large_)});
    // The load, what its end asked for, and the prefetch.
    ASSERT_TRUE(QTest::qWaitFor([&head] { return head.Counts().delivered == 3; }, 30000));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(head.Counts().submitted, 3);
    image.LoadFrom(Source(large_));
    // Already there without waiting: the prefetch was really finished and kept, not just counted.
    EXPECT_FALSE(image.Loading());
    EXPECT_EQ(image.PictureSize(), LargeSize);
}

// The cache knows a file by its size and modification time: a file that keeps both is taken to be
// the one decoded (not read again), and one that changes either is decoded anew.
TEST_F(PictureControl, ACachedDecodeCountsOnlyForTheFileAsItWas) {
    platform::TImage image;
    image.resize(Frame);
    image.SetCenter(true);
    SetMode(image, Mode::ShrinkToFit);
    image.SetCacheBytes(32 << 20);
    LoadLog log(image);
    // After these steps the cache holds the small picture for both ShrinkToFit and Fit, each under
    // the file's present size and time.
    image.LoadFrom(Source(small_));
    Settle(image);
    SetMode(image, Mode::Fit);
    ExpectShownAsPlaced(image, small_, Request(Mode::Fit));
    const QImage fit = Shown(image);
    SetMode(image, Mode::ShrinkToFit);
    Settle(image);

    const std::filesystem::path file = Path(small_);
    const auto modified = std::filesystem::last_write_time(file);
    // Writes as many bytes as before, none of them a picture, and then puts the old time back. A
    // decode of this file could only fail, so a picture that still appears must come from the
    // cache.
    jpeg_writer::WriteFile(small_,
                           QByteArray(qsizetype(std::filesystem::file_size(file)), 'x'));
    std::filesystem::last_write_time(file, modified);
    std::size_t ended = log.Endings().size();
    SetMode(image, Mode::Fit);
    Settle(image);
    // A change of mode that succeeds tells its end just as a load does.
    ASSERT_EQ(log.Endings().size(), ended + 1);
    EXPECT_EQ(log.Endings().back().outcome, LoadOutcome::Shown);
    EXPECT_EQ(Shown(image), fit);

    // The same bytes at another time are another file, and no picture: a redraw that fails keeps
    // the picture drawn and says nothing.
    std::filesystem::last_write_time(file, modified + std::chrono::seconds(1));
    ended = log.Endings().size();
    SetMode(image, Mode::ShrinkToFit);
    Settle(image);
    // A redraw that fails gives no signal to wait for, so the test waits until the worker has
    // nothing left and then checks that nothing was told.
    WaitIdle(*image.DecodeWorker());
    EXPECT_EQ(log.Endings().size(), ended);
    EXPECT_EQ(Shown(image), fit);

    // Now a real picture of another size. The control must take over the new size as well as the
    // new pixels.
    jpeg_writer::WriteFile(small_, jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern({300, 200})));
    SetMode(image, Mode::Fit);
    Settle(image);
    EXPECT_EQ(image.PictureSize(), QSize(300, 200));
    ExpectShownAsPlaced(image, small_, Request(Mode::Fit));
}

// ---------------------------------------------------------------------------------------------
// The worker: jobs off the user-interface thread, results back on it

TEST(Worker, RunsJobsOffThisThreadAndHandsResultsBackToIt) {
    platform::Worker worker;
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread::id deliveredOn;
    int delivered = 0;
    worker.Start(
        [&ranOn](const platform::CancelFlag&) {
            ranOn = std::this_thread::get_id();
            return 42;
        },
        [&](int result) {
            deliveredOn = std::this_thread::get_id();
            delivered = result;
        });
    // True even if the job has already run: a worker with a result not yet handed over is not
    // idle, and no event loop has run here.
    EXPECT_FALSE(worker.Idle());
    WaitIdle(worker);
    EXPECT_EQ(delivered, 42);
    // The plain variables can be read here because the job's end and the hand-over come before
    // `WaitIdle` returns.
    EXPECT_NE(ranOn, here);
    EXPECT_EQ(deliveredOn, here);
    const platform::WorkerCounts counts = worker.Counts();
    EXPECT_EQ(counts.submitted, 1);
    EXPECT_EQ(counts.started, 1);
    EXPECT_EQ(counts.delivered, 1);
    EXPECT_EQ(counts.cancelled, 0);
}

TEST(Worker, ItsThreadGivesWayToTheUserInterfaceThread) {
    platform::Worker worker;
    // `getpriority` may return −1 as a valid nice value, so an error can be told only by clearing
    // `errno` first and checking it afterwards.
    errno = 0;
    const int here = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(errno, 0);
    int there = here;
    worker.Start(
        [](const platform::CancelFlag&) {
            // On Linux each thread has its own nice value, and the thread's id asks for that of
            // the worker's thread alone.
            return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        },
        [&there](int nice) { there = nice; });
    WaitIdle(worker);
    // A higher nice value is a lower priority; 19 is as low as it goes.
    EXPECT_GT(there, std::min(here, 18));
}

TEST(Worker, AJobThatFailsIsReportedWhereResultsAreHandedOver) {
    QStringList errors;
    platform::Application::Instance()->SetErrorSink([&errors](const QString& m) { errors << m; });
    // The sink refers to the local `errors`, so it must be taken out before that list goes. The
    // guard is declared after the list and therefore runs first, also when a check ends the test
    // early.
    const auto restore = qScopeGuard([] { platform::Application::Instance()->SetErrorSink({}); });
    platform::Worker worker;
    bool delivered = false;
    // The return type is written out because a body that only throws would be deduced to return
    // nothing, and there would be no result type for the callback.
    worker.Start(
        [](const platform::CancelFlag&) -> int { throw std::runtime_error("disc unreadable"); },
        [&delivered](int) { delivered = true; });
    WaitIdle(worker);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(errors, QStringList{QStringLiteral("disc unreadable")});
}

TEST(Worker, ANewJobInALaneCancelsTheOneRunning) {
    platform::Worker worker;
    platform::Lane lane(worker);
    std::vector<int> delivered;
    std::atomic<bool> began{false};
    lane.Start(RunUntilCancelled(began, 1), [&delivered](int r) { delivered.push_back(r); });
    // The second job must meet a running one. Had the first still been waiting, it would be
    // dropped before it started and the counts below would differ.
    WaitFor(began);
    EXPECT_TRUE(lane.Busy());
    lane.Start([](const platform::CancelFlag&) { return 2; },
               [&delivered](int r) { delivered.push_back(r); });
    WaitIdle(worker);
    EXPECT_EQ(delivered, std::vector<int>{2});
    EXPECT_FALSE(lane.Busy());
    const platform::WorkerCounts counts = worker.Counts();
    EXPECT_EQ(counts.started, 2);
    EXPECT_EQ(counts.delivered, 1);
    // The first job did run and return 1 after it was cancelled. That result is dropped, hence two
    // started but one delivered.
    EXPECT_EQ(counts.cancelled, 1);
}

TEST(Worker, AResultThatArrivesAfterANewerJobStartedIsDropped) {
    platform::Worker worker;
    platform::Lane lane(worker);
    std::vector<int> delivered;
    std::atomic<bool> done{false};
    lane.Start(
        [&done](const platform::CancelFlag&) {
            // Set just before the job returns. The event loop has not run since, so the result
            // cannot have been handed over when the test goes on.
            done = true;
            return 1;
        },
        [&delivered](int r) { delivered.push_back(r); });
    WaitFor(done); // the first result is on its way, not yet handed over
    lane.Start([](const platform::CancelFlag&) { return 2; },
               [&delivered](int r) { delivered.push_back(r); });
    WaitIdle(worker);
    EXPECT_EQ(delivered, std::vector<int>{2});
    // Cancelled with nothing newer: nothing is handed over at all.
    lane.Start([](const platform::CancelFlag&) { return 3; },
               [&delivered](int r) { delivered.push_back(r); });
    // The job may have finished by now or not. In either case its result must not come through
    // after the cancel.
    lane.Cancel();
    WaitIdle(worker);
    EXPECT_EQ(delivered, std::vector<int>{2});
}

TEST(Worker, RunsOneJobAtATimeAndNeverStartsOneCancelledWhileWaiting) {
    platform::Worker worker;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::vector<int> delivered;
    const auto job = [&](int result, bool hold) {
        // `result` and `hold` are copied, because they are parameters that end with the call of
        // `job`. The counters are shared by reference.
        return [&, result, hold](const platform::CancelFlag&) {
            const int now = ++running;
            mostRunning = std::max(mostRunning.load(), now);
            if (hold) {
                holding = true;
                WaitFor(release);
            }
            --running;
            return result;
        };
    };
    const auto keep = [&delivered](int r) { delivered.push_back(r); };
    worker.Start(job(1, true), keep);
    // With the first job held, the next two are certain to queue, which makes their order and the
    // cancelling predictable.
    WaitFor(holding);
    const std::shared_ptr<platform::CancelFlag> second = worker.Start(job(2, false), keep);
    worker.Start(job(3, false), keep, 1); // higher priority: goes before the second
    second->Set();
    release = true;
    WaitIdle(worker);
    EXPECT_EQ(delivered, (std::vector<int>{1, 3}));
    EXPECT_EQ(mostRunning, 1);
    const platform::WorkerCounts counts = worker.Counts();
    EXPECT_EQ(counts.submitted, 3);
    // The second was cancelled through the flag that `Start` returned while it was still waiting,
    // so its function never ran.
    EXPECT_EQ(counts.started, 2);
}

TEST(Worker, FinishWaitsForEveryJobAndHandsTheResultsOverAtOnce) {
    platform::Worker worker;
    std::vector<int> delivered;
    for (int i = 1; i <= 3; ++i) {
        worker.Start([i](const platform::CancelFlag&) { return i; },
                     [&delivered](int r) { delivered.push_back(r); });
    }
    // Hands the results over on this thread itself, in the order in which jobs of equal priority
    // were posted.
    worker.Finish(); // no event loop runs here
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(worker.Idle());
    // Running the event loop afterwards must not deliver any of the three a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 3U);
}

TEST(Worker, GoingAwayStopsTheJobRunningAndHandsNothingOver) {
    std::atomic<bool> began{false};
    bool delivered = false;
    {
        // The worker lives only in this block. Its job ends on nothing but a cancel, so the
        // destructor has to set the flag, or the block would never be left.
        platform::Worker worker;
        worker.Start(RunUntilCancelled(began, 1), [&delivered](int) { delivered = true; });
        WaitFor(began);
    }
    // Runs whatever was queued for this thread, to show that no late result reaches the callback
    // of a worker that is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// A prefetch (priority 0, yielding) must never hold up what is wanted now: a job of a higher
// priority posted after it cancels it, whether it is running or still waiting.
TEST(Worker, AYieldingJobGivesWayToAHigherPriorityJobWaitingOrRunning) {
    {
        SCOPED_TRACE("running");
        platform::Worker worker;
        std::vector<int> delivered;
        std::atomic<bool> began{false};
        const auto keep = [&delivered](int r) { delivered.push_back(r); };
        // The last two arguments are the priority, 0, and that the job yields. The flag it returns
        // shows later that the worker itself cancelled the job.
        const std::shared_ptr<platform::CancelFlag> prefetch =
            worker.Start(RunUntilCancelled(began, 1), keep, 0, true);
        WaitFor(began);
        worker.Start([](const platform::CancelFlag&) { return 2; }, keep, 1);
        WaitIdle(worker);
        EXPECT_TRUE(prefetch->IsSet());
        EXPECT_EQ(delivered, std::vector<int>{2});
        EXPECT_EQ(worker.Counts().cancelled, 1);
    }
    {
        SCOPED_TRACE("waiting");
        platform::Worker worker;
        std::vector<int> delivered;
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        const auto keep = [&delivered](int r) { delivered.push_back(r); };
        // Holds the worker with a job of priority 5 that does not yield, so the two jobs after it
        // stay in the queue together.
        worker.Start(
            [&](const platform::CancelFlag&) {
                holding = true;
                WaitFor(release);
                return 1;
            },
            keep, 5);
        WaitFor(holding);
        worker.Start([](const platform::CancelFlag&) { return 2; }, keep, 0, true);
        worker.Start([](const platform::CancelFlag&) { return 3; }, keep, 1);
        release = true;
        WaitIdle(worker);
        EXPECT_EQ(delivered, (std::vector<int>{1, 3}));
        // The yielding job was dropped while waiting and never began: only the holder and the job
        // of priority 1 were started.
        EXPECT_EQ(worker.Counts().started, 2);
    }
}

// Only a job that yields gives way, and only to a higher priority: prefetches do not cancel one
// another, and a selection's load is never dropped for the viewer's.
TEST(Worker, OnlyAYieldingJobGivesWayAndOnlyToAHigherPriority) {
    const struct {
        const char* what;
        int firstPriority;
        bool firstYields;
        int laterPriority;
    } cases[] = {
        {"yielding, then the same priority", 0, true, 0},
        {"yielding, then a lower priority", 1, true, 0},
        {"not yielding, then a higher priority", 0, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Worker worker;
        std::vector<int> delivered;
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        const auto keep = [&delivered](int r) { delivered.push_back(r); };
        worker.Start(
            [&](const platform::CancelFlag& cancel) {
                holding = true;
                // Ends on release or on cancel, so a job wrongly cancelled does not hang the test
                // but shows up as a missing 1 among the results.
                while (!release && !cancel.IsSet()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return 1;
            },
            keep, c.firstPriority, c.firstYields);
        WaitFor(holding);
        // Posted while the first is certainly running. In the last row it has the higher priority,
        // and the first still finishes because it does not yield.
        worker.Start([](const platform::CancelFlag&) { return 2; }, keep, c.laterPriority, true);
        release = true;
        WaitIdle(worker);
        EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
        EXPECT_EQ(worker.Counts().cancelled, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The cache of decoded pictures

[[nodiscard]] DecodedPicture Picture(QSize size) {
    DecodedPicture picture;
    picture.natural = size;
    // The pixels are left unset, as the cache is judged by sizes and keys alone.
    picture.image = QImage(size, QImage::Format_RGB32);
    return picture;
}

// The defaults describe one file as it was at one time. A test changes just the part it is about.
[[nodiscard]] platform::PictureKey Key(const char* source, qint64 bytes = 1000,
                                       PictureRequest request = Request(Mode::ShrinkToFit)) {
    platform::PictureKey key;
    key.source = source;
    key.bytes = bytes;
    key.modified = 1;
    key.request = request;
    return key;
}

TEST(PictureCache, KeepsTheRecentlyUsedWithinItsBudget) {
    // 100 × 100 pixels of 4 bytes are 40'000 bytes, so the budget of 120'000 holds exactly three
    // such pictures.
    const qint64 one = Picture({100, 100}).image.sizeInBytes();
    platform::PictureCache cache(3 * one);
    for (const char* source : {"a", "b", "c"}) {
        cache.Insert(Key(source), Picture({100, 100}));
    }
    // Finding an entry counts as using it. Without this look-up, "a" would be the oldest and would
    // be dropped for "d" in place of "b".
    ASSERT_TRUE(cache.Find(Key("a"))); // a is now the most recently used
    cache.Insert(Key("d"), Picture({100, 100}));
    EXPECT_FALSE(cache.Find(Key("b")));
    for (const char* source : {"a", "c", "d"}) {
        EXPECT_TRUE(cache.Find(Key(source))) << source;
    }
    EXPECT_EQ(cache.Bytes(), 3 * one);

    // Larger than the whole budget, or failed: not kept, nothing dropped for it.
    cache.Insert(Key("e"), Picture({200, 200}));
    // Small enough to fit, so that only its error can be what keeps it out.
    DecodedPicture failed = Picture({10, 10});
    failed.error = QStringLiteral("JPEG error #1");
    cache.Insert(Key("f"), failed);
    EXPECT_FALSE(cache.Find(Key("e")));
    EXPECT_FALSE(cache.Find(Key("f")));
    EXPECT_EQ(cache.Count(), 3);
    // A smaller budget takes effect at once and does not wait for the next insert.
    cache.SetBudget(one);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Bytes(), one);
}

TEST(PictureCache, AKeyNamesTheFileAsItWasAndTheRequest) {
    platform::PictureCache cache(32 << 20);
    cache.Insert(Key("a"), Picture({100, 100}));
    EXPECT_TRUE(cache.Find(Key("a")));
    platform::PictureKey changed = Key("a");
    changed.modified = 2;
    // Each row differs from the stored key in one part. The ratio matters although frame and mode
    // are the same, because a picture made for ratio 2 has twice the pixels each way.
    const struct {
        const char* what;
        platform::PictureKey key;
    } others[] = {
        {"another source", Key("b")},
        {"another size", Key("a", 1001)},
        {"another modification time", changed},
        {"another display mode", Key("a", 1000, Request(Mode::Fit))},
        {"another pixel ratio", Key("a", 1000, OnScreen(Request(Mode::ShrinkToFit), 2))},
    };
    for (const auto& other : others) {
        EXPECT_FALSE(cache.Find(other.key)) << other.what;
    }
}

TEST(PictureCache, ANewDecodeOfASourceForTheSameRequestReplacesTheOlderOne) {
    const qint64 one = Picture({100, 100}).image.sizeInBytes();
    platform::PictureCache cache(32 << 20);
    cache.Insert(Key("a"), Picture({100, 100}));
    cache.Insert(Key("a", 1000, Request(Mode::Fit)), Picture({100, 100}));
    // Same source and request but another file size: the older decode can never be right again, so
    // it goes although there is plenty of room.
    cache.Insert(Key("a", 2000), Picture({50, 50})); // the file has changed since
    EXPECT_FALSE(cache.Find(Key("a")));
    const std::optional<DecodedPicture> now = cache.Find(Key("a", 2000));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->natural, QSize(50, 50));
    EXPECT_TRUE(cache.Find(Key("a", 1000, Request(Mode::Fit)))); // another request stays
    EXPECT_EQ(cache.Count(), 2);
    // 40'000 bytes for the other request and 50 × 50 × 4 = 10'000 for the new decode; the replaced
    // one is no longer counted.
    EXPECT_EQ(cache.Bytes(), one + Picture({50, 50}).image.sizeInBytes());
    // What the source alone finds now is the new decode.
    const std::optional<DecodedPicture> recent = cache.FindRecent("a", Request(Mode::ShrinkToFit));
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->natural, QSize(50, 50));
}

// By its source alone, a picture counts only for a moment after its file was last looked at
// (inserted, or found by its full key); asking by the source alone does not extend the moment.
TEST(PictureCache, ThePictureOfASourceIsTrustedOnlyForAMomentAfterItsFileWasLookedAt) {
    using Clock = platform::PictureCache::Clock;
    constexpr auto TrustFor = platform::PictureCache::TrustFor;
    platform::PictureCache cache(32 << 20);
    const PictureRequest request = Request(Mode::ShrinkToFit);
    // Taken before the insert, so the measured time cannot come out shorter than the real one and
    // the lower bound below holds.
    const Clock::time_point inserted = Clock::now();
    cache.Insert(Key("a"), Picture({100, 100}));
    EXPECT_TRUE(cache.FindRecent("a", request));
    EXPECT_FALSE(cache.FindRecent("a", Request(Mode::Fit)));
    EXPECT_FALSE(cache.FindRecent("b", request));
    // Asks again and again until the answer changes. This can end only because such questions do
    // not renew the trust.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.FindRecent("a", request); },
                                int((TrustFor * 2).count())));
    const auto trusted = Clock::now() - inserted;
    EXPECT_GE(trusted, TrustFor);
    EXPECT_LT(trusted, TrustFor + std::chrono::seconds(1));
    // Still there for a look by the full key, which trusts it anew.
    EXPECT_EQ(cache.Count(), 1);
    ASSERT_TRUE(cache.Find(Key("a")));
    EXPECT_TRUE(cache.FindRecent("a", request));
}

} // namespace

int main(int argc, char** argv) {
    // Created before any test runs, since the controls need an application object and one test
    // sets its error sink. Its event loop is never started here; the tests run it in short
    // stretches while they wait.
    platform::Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
