#include "Unit1Tulix.h"

#include "Access.h"
#include "Accessible.h"
#include "Application.h"
#include "CategoryTable.h"
#include "Collation.h"
#include "Encoding.h"
#include "FileLookup.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "Shell.h"
#include "StringGrid.h"
#include "Timer.h"
#include "Unit2Tulix.h"
#include "Worker.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QWindow>

using namespace form1;
using platform::TImage;
using platform::TLabel;

namespace {

// Colours as the window system's integers: low byte red, then green, then blue.
QColor VclColor(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

const QColor WindowColor(64, 64, 64); // the 3D dark-shadow colour
const QColor WindowText(Qt::black);
const QColor ShapeOutline = VclColor(9324800); // RGB 0, 73, 142
const QColor TabBarFill = VclColor(443899);
const QColor FrameFill = VclColor(4690432);  // RGB 0, 146, 71
const QColor MenuColor = VclColor(12874027); // RGB 43, 113, 196
const QColor TabDark = VclColor(12676113);   // RGB 17, 108, 193
const QColor TabLight = VclColor(14730409);  // RGB 169, 196, 224

constexpr int PanelTop = 112;
constexpr int ListFrameNarrow = 296;
constexpr int ListFrameWide = 604;
constexpr int SlotMaxWidth = 590;
constexpr int HintHidePauseMs = 30000;
constexpr int BlinkMs = 500;
// Decoded previews kept for the neighbours of the selection and the items just left: a preview
// takes about 250 kB (twice each way on a screen of pixel ratio 2).
constexpr qint64 PreviewCacheBytes = 32 * 1024 * 1024;

const char* const DefaultPublisherAddress = "https://www.example.org/";

// A catalogue text as the window shows it. A label never shows more than MaxShownCaption
// characters, and a text from a broken file can be megabytes long: only what can be shown is
// decoded (one byte is one character in Windows-1251).
QString Shown(const std::string& text) {
    const std::string_view shown = std::string_view(text).substr(0, platform::MaxShownCaption);
    return QString::fromStdU16String(catalogue::Utf16From1251(shown));
}

QString Shown(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The artwork for the screens' device pixel ratio `ratio`: above 1, the pictures drawn with twice
// the pixels each way ("@2x", ratio 2 read from the name), so that the window stays 800 x 600 in
// logical pixels and its artwork as sharp as the screen allows. Safe on any thread: the ratio is
// the caller's.
QImage Art(const char* name, qreal ratio) {
    const QString stem = QStringLiteral(":/assets/") + QLatin1String(name);
    if (ratio > 1) {
        QImage doubled(stem + QStringLiteral("@2x.png"));
        if (!doubled.isNull()) {
            return doubled;
        }
    }
    return QImage(stem + QStringLiteral(".png"));
}

TImage* MakeImage(QWidget* parent, int left, int top, int width, int height) {
    auto* image = new TImage(parent);
    image->setGeometry(left, top, width, height);
    return image;
}

TLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top, int pixelHeight,
                  bool bold, const QColor& color) {
    auto* label = new TLabel(parent);
    label->setFont(platform::UiFont(pixelHeight, bold));
    label->SetFontStyle(bold ? platform::fsBold : platform::fsNone);
    label->SetFontColor(color);
    label->move(left, top);
    label->SetCaption(caption);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      shell_(std::make_unique<platform::Shell>()) {
    // Declared first: the title below is already news for a screen reader.
    platform::SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Form1"));
    // Taskbars, window switchers and screen readers show the program's name, never the design's
    // caption "Form1", as the taskbar on Windows showed the application's title.
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setFixedSize(800, 600);
    move(124, 102);
    setFont(platform::UiFont(11));
    // The collation of the environment's locale is built from its rules while the window is.
    collation_ = std::make_unique<platform::Worker>();
    collation_->Start(
        [locale = catalogue::CollationLocaleName()](const platform::CancelFlag&) {
            try {
                return std::make_shared<const catalogue::LineCollator>(locale);
            } catch (const std::runtime_error&) {
                // ICU without collation data: the start-up routine's own attempt reports it.
                return std::shared_ptr<const catalogue::LineCollator>();
            }
        },
        [this](std::shared_ptr<const catalogue::LineCollator> built) {
            collator_ = std::move(built);
        });
    // The two large pieces of artwork are decoded beside the building of the controls and the
    // accessible tree, which makes the window come up sooner: the first question to the
    // accessibility bridge waits on the session bus, and the artwork is ready by then.
    const qreal ratio = qApp->devicePixelRatio();
    platform::Worker artwork;
    QImage window;
    QImage panel;
    artwork.Start([ratio](const platform::CancelFlag&) { return Art("window", ratio); },
                  [&window](QImage image) { window = std::move(image); });
    artwork.Start([ratio](const platform::CancelFlag&) { return Art("panel", ratio); },
                  [&panel](QImage image) { panel = std::move(image); });
    CreateControls();
    ApplySkin();
    Connect();
    InstallShortcuts(*this);
    DescribeForScreenReaders(*this);
    artwork.Finish();
    Image1->SetPicture(window);
    Image2->SetPicture(panel);
}

TForm1::~TForm1() = default;

void TForm1::SetViewer(TForm2* viewer) {
    viewer_ = viewer;
    if (viewer != nullptr) {
        viewer->SetPathSource([this] { return fullPicturePath_; });
        DescribeViewerForScreenReaders(*viewer, *this);
    }
}

void TForm1::SetShell(std::unique_ptr<platform::Shell> shell) {
    shell_ = std::move(shell);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TForm1::CreateControls() {
    // The 1-pixel border in the window colour: everything lies in a 798 x 598 client that clips.
    client_ = new QWidget(this);
    client_->setGeometry(1, 1, 798, 598);
    CreateHeaderAndPanels();
    CreateNavigation();
    CreateListAndDetail();
    Timer1 = new platform::TTimer(this, BlinkMs);
    Timer2 = new platform::TTimer(this, BlinkMs);
    Timer1->Start();
    Timer2->Start();
}

void TForm1::CreateHeaderAndPanels() {
    Image1 = MakeImage(client_, 0, 0, 800, 600); // its artwork comes from the constructor
    Image1->installEventFilter(this);

    Panel1 = new platform::TPanel(client_);
    Panel1->setGeometry(0, PanelTop, 800, 488);
    Image2 = MakeImage(Panel1, 0, 0, 800, 488);

    Panel2 = new platform::TPanel(client_);
    Panel2->setGeometry(748, 0, 52, 41);
    Image3 = MakeImage(Panel2, 0, 0, 52, 41);
    Image3->SetPicture(Art("corner", qApp->devicePixelRatio()));
    Image4 = MakeImage(Panel2, 8, 11, 14, 13);
    Image4->setCursor(Qt::PointingHandCursor);
    Image5 = MakeImage(Panel2, 27, 11, 14, 13);
    Image5->setCursor(Qt::PointingHandCursor);
}

void TForm1::CreateNavigation() {
    Shape4 = new platform::TShape(Panel1, TabBarFill, ShapeOutline);
    Shape4->setGeometry(184, 17, 604, 23);

    const QImage button = Art("section-button", qApp->devicePixelRatio());
    const QImage marker = Art("section-marker", qApp->devicePixelRatio());
    for (int s = 0; s < SectionCount; ++s) {
        SectionButtons[s] = MakeImage(Panel1, 5, 42 + 32 * s, 174, 31);
        SectionButtons[s]->SetPicture(button);
    }
    for (int s = 0; s < SectionCount; ++s) {
        Markers[s] = MakeImage(Panel1, 5, 42 + 32 * s, 27, 31);
        Markers[s]->SetPicture(marker);
        Markers[s]->setVisible(s == 0);
    }
    for (int s = 0; s < SectionCount; ++s) {
        Menus[s] = MakeLabel(Panel1, QStringLiteral("Menu%1").arg(s + 1), 35, 47 + 32 * s, 16, true,
                             MenuColor);
        Menus[s]->setCursor(Qt::PointingHandCursor);
    }
    const std::array<int, TabCount> designLefts{192, 360, 480, 600};
    for (int k = 0; k < TabCount; ++k) {
        TabCaptions[k] = MakeLabel(Panel1, QStringLiteral("ppunkt%1").arg(k + 1), designLefts[k],
                                   20, 13, true, TabDark);
        TabCaptions[k]->setCursor(Qt::PointingHandCursor);
    }
    TabCaptions[0]->SetFontStyle(platform::fsBold | platform::fsUnderline);
}

void TForm1::CreateListAndDetail() {
    Shape1 = new platform::TShape(Panel1, FrameFill, ShapeOutline);
    Shape1->setGeometry(184, 43, ListFrameNarrow, 436);
    Shape2 = new platform::TShape(Panel1, FrameFill, ShapeOutline);
    Shape2->setGeometry(492, 43, 296, 221);
    Shape3 = new platform::TShape(Panel1, FrameFill, ShapeOutline);
    Shape3->setGeometry(492, 275, 296, 204);

    LabelPodScreenwotom = new TLabel(Panel1);
    LabelPodScreenwotom->setFont(platform::UiFont(13));
    LabelPodScreenwotom->SetFontColor(WindowText);
    LabelPodScreenwotom->move(594, 135);
    LabelPodScreenwotom->SetFixedBox(92, 34, true, Qt::AlignHCenter | Qt::AlignTop);
    LabelPodScreenwotom->SetCaption(Shown(NoScreenshot));

    ImageShot = MakeImage(Panel1, 494, 45, 292, 217);
    ImageShot->SetCacheBytes(PreviewCacheBytes);
    ImageShot->SetCenter(true);
    ImageShot->SetProportional(true);
    ImageShot->SetStretch(false);

    // Drawing order of the design: slot 1, slots 3 to 9, slot 2, then slots 10 to 25.
    std::array<int, SlotCount> order{};
    order[0] = 1;
    for (int s = 3; s <= 9; ++s) {
        order[s - 2] = s;
    }
    order[8] = 2;
    for (int s = 10; s <= SlotCount; ++s) {
        order[s - 1] = s;
    }
    for (int s : order) {
        TLabel* slot =
            MakeLabel(Panel1, QStringLiteral("Label1"), 192, SlotTop(s), 13, false, WindowText);
        slot->SetMaxWidth(SlotMaxWidth);
        Slots[s - 1] = slot;
    }

    LabelAboutText = new TLabel(Panel1);
    LabelAboutText->move(498, 47);
    LabelAboutText->SetWordWrap(281);
    LabelAboutText->SetCaption(QStringLiteral("LabelAboutText"));
    LabelAboutText->hide();

    ImageLink = MakeImage(Panel1, 17, 456, 105, 15);
    ImageLink->setCursor(Qt::PointingHandCursor);

    // Windowed controls lie above every graphic control of the panel.
    bsSkinStringGrid1 = new platform::TStringGrid(Panel1);
    bsSkinStringGrid1->setObjectName(QStringLiteral("bsSkinStringGrid1"));
    bsSkinStringGrid1->setGeometry(457, 45, 6, 432);

    bsSkinScrollBar1 = new platform::TScrollBar(Panel1);
    bsSkinScrollBar1->setObjectName(QStringLiteral("bsSkinScrollBar1"));
    bsSkinScrollBar1->setGeometry(464, 45, 15, 432);
    bsSkinScrollBar1->setCursor(Qt::PointingHandCursor);
    bsSkinScrollBar1->hide();
    bsSkinStringGrid1->SetScrollBar(bsSkinScrollBar1);

    // The description box and its scroll bar share one 292-pixel-wide area: the bar stands at
    // (771, 277), right of the 277-pixel box, and comes and goes with it.
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(494, 277, 277 + 15, 200);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->verticalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar2"));
    ScrollBox1->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->viewport()->setAutoFillBackground(false);
    aboutBox_ = new QWidget;
    aboutBox_->setAutoFillBackground(false);
    LabelAbout = new TLabel(aboutBox_);
    LabelAbout->move(6, 5);
    LabelAbout->SetWordWrap(267);
    ScrollBox1->setWidget(aboutBox_);
    SetDescription(QStringLiteral("LabelAbout"));
}

void TForm1::ApplySkin() {
    QFile skin(QStringLiteral(":/assets/skin.qss"));
    if (skin.open(QIODevice::ReadOnly)) {
        const QString sheet = QString::fromUtf8(skin.readAll());
        bsSkinScrollBar1->setStyleSheet(sheet);
        ScrollBox1->setStyleSheet(sheet);
    }
}

void TForm1::Connect() {
    for (int s = 0; s < SectionCount; ++s) {
        connect(Menus[s], &TLabel::MouseDown, this, [this, s] { MenuMouseDown(s + 1); });
        connect(Menus[s], &TLabel::MouseMove, this, [this, s] { MenuMouseMove(s + 1); });
        connect(SectionButtons[s], &TImage::MouseMove, this, &TForm1::Image2MouseMove);
    }
    connect(Image2, &TImage::MouseMove, this, &TForm1::Image2MouseMove);
    for (int k = 0; k < TabCount; ++k) {
        connect(TabCaptions[k], &TLabel::Click, this, [this, k] { ppunktClick(k + 1); });
        connect(TabCaptions[k], &TLabel::MouseMove, this, &TForm1::ppunkt2MouseMove);
    }
    for (int s = 0; s < SlotCount; ++s) {
        connect(Slots[s], &TLabel::Click, this, [this, s] { LabelClick(s + 1); });
        connect(Slots[s], &TLabel::DblClick, this, [this, s] { LabelDblClick(s + 1); });
    }
    platform::ListModel& model = bsSkinStringGrid1->Model();
    model.OnClick = [this] { bsSkinStringGrid1Click(); };
    model.OnTopLeftChanged = [this] { bsSkinStringGrid1TopLeftChanged(); };
    connect(bsSkinStringGrid1, &platform::TStringGrid::KeyDown, this,
            &TForm1::bsSkinStringGrid1KeyDown);
    connect(ImageShot, &TImage::MouseMove, this, &TForm1::ImageShotMouseMove);
    connect(ImageShot, &TImage::Click, this, &TForm1::ImageShotClick);
    connect(ImageLink, &TImage::Click, this, &TForm1::ImageLinkClick);
    connect(Image4, &TImage::Click, this, &TForm1::Image4Click);
    connect(Image5, &TImage::Click, this, &TForm1::Image5Click);
    connect(Timer1, &platform::TTimer::Tick, this, &TForm1::Timer1Timer);
    connect(Timer2, &platform::TTimer::Tick, this, &TForm1::Timer2Timer);
}

// ---------------------------------------------------------------------------------------------
// Window events

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On Windows, showing the main window activates it, and that first activation starts the
    // browser. The sound form of this is the first showing itself: a Wayland compositor withholds
    // activation from a window launched without an activation token (from a terminal, a script, a
    // disc's autorun), and an X server without a window manager activates nothing. So the start-up
    // routine runs once after the first showing, whether or not the window is ever activated.
    // Later showings and activations (the viewer closing, switching back from another program)
    // must not reload the catalogue and throw away the user's place. It runs as an event of its
    // own, so that a failed load ends in the error box like any other failing handler.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this] { platform::Guarded([this] { FormActivate(); }); });
        // Where the platform lets a program ask for it, the new window takes the keyboard at once.
        // Only the first showing asks: a later one is a restore from minimised (on Wayland also a
        // compositor's configure after the minimise, which Qt takes for one), and asking then
        // undoes the user's minimise where the compositor grants it (KWin) or brings up a
        // "ready" notice where it does not (GNOME Shell).
        activateWindow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    if (viewer_ != nullptr) {
        viewer_->close();
    }
    QCoreApplication::quit();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), WindowColor);
}

// The header band is the window's own surface: a press there moves the window. The window system
// does the move where it can (on Wayland it is the only way a window moves); a bare X server
// without a window manager cannot, so the window then follows the pointer itself.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Image1) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return true;
        }
        QWindow* window = windowHandle();
        dragging_ = window == nullptr || !window->startSystemMove();
        dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - dragOffset_);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        dragging_ = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TForm1::Image4Click() {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    showMinimized();
}

void TForm1::Image5Click() {
    close();
}

void TForm1::MenuMouseMove(int section) {
    Markers[section - 1]->show();
}

void TForm1::Image2MouseMove() {
    if (CurrentSection() < 1 || CurrentSection() > SectionCount) {
        return;
    }
    for (int s = 1; s <= SectionCount; ++s) {
        if (s != CurrentSection()) {
            Markers[s - 1]->hide();
        }
    }
}

void TForm1::SetTabColors(const QColor& color) {
    for (TLabel* tab : TabCaptions) {
        tab->SetFontColor(color);
    }
}

void TForm1::Timer1Timer() {
    SetTabColors(TabLight);
    Timer2->Start();
    Timer1->Stop();
}

void TForm1::Timer2Timer() {
    SetTabColors(TabDark);
    Timer1->Start();
    Timer2->Stop();
}

void TForm1::ppunkt2MouseMove() {
    Timer1->Stop();
    Timer2->Stop();
    SetTabColors(TabDark);
}

void TForm1::RelayoutTabs() {
    std::array<int, TabCount> widths{};
    for (int k = 0; k < TabCount; ++k) {
        widths[k] = TabCaptions[k]->Width();
    }
    const std::array<int, TabCount> lefts = TabLefts(widths);
    for (int k = 0; k < TabCount; ++k) {
        TabCaptions[k]->SetLeft(lefts[k]);
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TForm1::LoadCatalogue() {
    if (collation_) {
        // Its one job is done: the thread that built the collation goes.
        collation_->Finish();
        collation_.reset();
    }
    // The locale is the environment's at the load: a collation built for another is not used.
    const std::string locale = catalogue::CollationLocaleName();
    if (!collator_ || collator_->Locale() != catalogue::IcuLocaleId(locale)) {
        collator_ = std::make_shared<const catalogue::LineCollator>(locale);
    }
    catalogue_ = {};
    catalogue::LoadCatalogue(catalogue_, {}, *collator_);
}

void TForm1::FormActivate() {
    LoadCatalogue();
    for (int s = 0; s < SectionCount; ++s) {
        Menus[s]->SetCaption(Shown(catalogue_.MenuLine(Sections[s].captionLine)));
    }

    const catalogue::CategoryList& first = catalogue_.Category(1);
    platform::ListModel& model = bsSkinStringGrid1->Model();
    model.SetRowCount(first.ItemCount);
    model.SetRow(0);
    for (int r = 0; r < first.ItemCount; ++r) {
        model.SetText(r, Shown(first.Name(r + 1)));
    }
    bsSkinStringGrid1->setFixedWidth(0);

    navigation_.Start();
    platform::SetAccessibleCurrent(Menus[0], true);
    ImageShot->Clear();
    SetRowCursors();
    LoadCategoryList();
    bsSkinStringGrid1->setEnabled(true);
    bsSkinStringGrid1->setFocus();
    LoadCategoryList();
    if (auto* app = platform::Application::Instance()) {
        app->SetHintHidePause(HintHidePauseMs);
    }
    for (int k = 0; k < TabCount; ++k) {
        TabCaptions[k]->SetCaption(Shown(catalogue_.MenuLine(Sections[0].tabLines[k])));
    }
    RelayoutTabs();
    Timer1->Start();
}

// ---------------------------------------------------------------------------------------------
// Sections and tabs

void TForm1::ApplyListAndDetail(bool includingGrid) {
    ImageShot->show();
    Shape2->show();
    LabelPodScreenwotom->SetCaption(Shown(NoScreenshot));
    ScrollBox1->show();
    LabelAbout->show();
    Shape3->show();
    Shape1->resize(ListFrameNarrow, Shape1->height());
    if (includingGrid) {
        bsSkinStringGrid1->setFixedWidth(0);
    }
}

void TForm1::ApplyWideList() {
    ImageShot->hide();
    Shape2->hide();
    LabelPodScreenwotom->SetCaption(QString());
    ScrollBox1->hide();
    LabelAbout->hide();
    Shape3->hide();
    Shape1->resize(ListFrameWide, Shape1->height());
    bsSkinStringGrid1->setFixedWidth(0);
}

void TForm1::ApplyDisplay(PreviewDisplay display) {
    switch (display) {
    case PreviewDisplay::Keep:
        return;
    case PreviewDisplay::ShrinkToFit:
        ImageShot->SetProportional(true);
        ImageShot->SetStretch(false);
        return;
    case PreviewDisplay::Fit:
        ImageShot->SetProportional(true);
        ImageShot->SetStretch(true);
        return;
    case PreviewDisplay::Natural:
        ImageShot->SetStretch(false);
        ImageShot->SetProportional(false);
        return;
    }
}

void TForm1::SetTabStyles(int activeTab) {
    for (int k = 1; k <= TabCount; ++k) {
        TabCaptions[k - 1]->SetFontStyle(k == activeTab ? platform::fsBold | platform::fsUnderline
                                                        : platform::fsBold);
        platform::SetAccessibleCurrent(TabCaptions[k - 1], k == activeTab);
    }
}

void TForm1::MenuMouseDown(int section) {
    const SectionRow& row = navigation_.ChooseSection(section);
    ApplyListAndDetail(false);
    if (row.showsAboutText) {
        LabelAboutText->show();
        LabelAboutText->SetCaption(Shown(catalogue_.AboutManualText));
    } else {
        LabelAboutText->hide();
    }
    for (int s = 1; s <= SectionCount; ++s) {
        if (s != section) {
            Markers[s - 1]->hide();
        }
        platform::SetAccessibleCurrent(Menus[s - 1], s == section);
    }
    for (int k = 0; k < TabCount; ++k) {
        TabCaptions[k]->SetCaption(Shown(navigation_.TabCaption(k + 1)));
    }
    for (int k = 1; k < TabCount; ++k) {
        if (TabCaptions[k]->Caption().isEmpty()) {
            TabCaptions[k]->SetWidth(0);
        }
    }
    RelayoutTabs();
    ppunktClick(row.openingTab);
}

void TForm1::ppunktClick(int tab) {
    const TabCell& cell = navigation_.ChooseTab(tab);
    ApplyDisplay(cell.display);
    if (!cell.opensFolder.empty()) {
        shell_->OpenFolder(catalogue::FolderToShow(cell.opensFolder, {}));
        return;
    }
    if (cell.category == 0) {
        return;
    }
    ApplyListAndDetail(true);
    if (!cell.placeholder.empty()) {
        LabelPodScreenwotom->SetCaption(Shown(cell.placeholder));
    }
    if (cell.hidesPlaceholder) {
        LabelPodScreenwotom->hide();
    }
    if (navigation_.CurrentLayout() == Layout::WideList) {
        ApplyWideList();
    }
    SetTabStyles(tab);
    if (cell.emptiesPicture) {
        ImageShot->Clear();
    }
    ListReload();
}

void TForm1::ListReload() {
    // The layout steps above may have shown or emptied the preview; the first selection of the
    // new list must draw its own preview rather than trust what the frame held before.
    lastPreviewPath_.clear();
    SetRowCursors();
    LoadCategoryList();
    bsSkinStringGrid1->setEnabled(true);
    bsSkinStringGrid1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The item list

void TForm1::LoadCategoryList() {
    const catalogue::CategoryList& list = catalogue_.Category(CurrentCategory());
    platform::ListModel& model = bsSkinStringGrid1->Model();
    model.SetRow(0);
    // A list scrolled away from its top with the scroll bar starts at its top again all the same.
    model.SetTopRow(0);
    model.ClearTexts();
    model.SetRowCount(list.ItemCount);
    for (int r = 0; r < list.ItemCount; ++r) {
        model.SetText(r, Shown(list.Name(r + 1)));
    }
    FillVisibleRows();
    bsSkinStringGrid1Click();
}

void TForm1::FillVisibleRows() {
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    for (int s = 1; s <= SlotCount; ++s) {
        const QString text = model.Text(model.TopRow() + s - 1);
        Slots[s - 1]->SetCaption(text);
        Slots[s - 1]->SetHint(text);
    }
}

void TForm1::SetRowCursors() {
    for (TLabel* slot : Slots) {
        slot->setCursor(Qt::PointingHandCursor);
    }
}

void TForm1::ClearRowHighlight() {
    for (TLabel* slot : Slots) {
        slot->SetFontColor(VclColor(PlainRowColor));
        slot->SetFontStyle(platform::fsNone);
    }
}

void TForm1::LabelClick(int slot) {
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    // A slot below the last item shows nothing: clicking it keeps the current selection.
    if (model.TopRow() + slot - 1 >= model.RowCount()) {
        return;
    }
    selectedSlot_ = slot;
    ShowSelectedItem();
    Slots[slot - 1]->SetFontStyle(platform::fsBold);
}

void TForm1::bsSkinStringGrid1Click() {
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    const int k = model.Row() - model.TopRow() + 1;
    if (k >= 1 && k <= SlotCount) {
        LabelClick(k);
    }
}

void TForm1::bsSkinStringGrid1TopLeftChanged() {
    FillVisibleRows();
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    const int k = model.Row() - model.TopRow() + 1;
    if (k >= 1 && k <= SlotCount) {
        LabelClick(k);
    } else {
        ClearRowHighlight();
    }
}

// ---------------------------------------------------------------------------------------------
// The detail pane

void TForm1::SetDescription(const QString& caption) {
    LabelAbout->SetCaption(caption);
    aboutBox_->resize(277, LabelAbout->y() + LabelAbout->height() + 5);
}

void TForm1::DescriptionStep(int item) {
    const catalogue::CategoryInfo& info = catalogue::CategoryRow(CurrentCategory());
    const std::string& description = catalogue_.Category(CurrentCategory()).Description(item);
    const QString shownDescription = Shown(description);
    const QString caption =
        info.CaptionIsMidiAbout ? Shown(catalogue_.AboutMidiText) : shownDescription;
    if (caption != LabelAbout->Caption()) {
        SetDescription(caption);
        ScrollBox1->verticalScrollBar()->setValue(0);
    }
    LabelAbout->SetHint(shownDescription);
}

void TForm1::ShowSelectedItem() {
    if (CurrentCategory() < 1 || CurrentCategory() > catalogue::CategoryCount) {
        return;
    }
    const catalogue::CategoryInfo& info = catalogue::CategoryRow(CurrentCategory());
    const catalogue::CategoryList& list = catalogue_.Category(CurrentCategory());
    const int item = bsSkinStringGrid1->Model().TopRow() + selectedSlot_;
    const std::string preview = catalogue::PreviewPath(CurrentCategory(), list.Folder(item));

    if (preview != lastPreviewPath_) {
        lastPreviewPath_ = preview;
        if (const auto file = catalogue::FindFile(preview)) {
            ImageShot->show();
            LabelPodScreenwotom->hide();
            ImageShot->LoadFromFile(*file);
        } else {
            ImageShot->CancelLoad();
            ImageShot->hide();
            LabelPodScreenwotom->setVisible(info.ShowsPlaceholder);
        }
        PrefetchNeighbours(item);
        if (info.DescriptionWithPicture) {
            DescriptionStep(item);
        }
    }
    if (!info.DescriptionWithPicture) {
        DescriptionStep(item);
    }

    ClearRowHighlight();
    Slots[selectedSlot_ - 1]->SetFontColor(VclColor(SelectedRowColor));
    Slots[selectedSlot_ - 1]->SetFontStyle(platform::fsBold);
    platform::ListModel& model = bsSkinStringGrid1->Model();
    model.SetRow(model.TopRow() + selectedSlot_ - 1);
}

// The previews of the items before and after, decoded in the background once the selected one is
// shown, so that a single step to either shows its picture at once. Their files are looked up only
// then: a key that moves the selection on before it settles costs no lookups on disc.
void TForm1::PrefetchNeighbours(int item) {
    const catalogue::CategoryList& list = catalogue_.Category(CurrentCategory());
    std::vector<std::string> paths;
    for (const int neighbour : {item + 1, item - 1}) {
        if (neighbour >= 1 && neighbour <= list.ItemCount) {
            std::string path = catalogue::PreviewPath(CurrentCategory(), list.Folder(neighbour));
            if (path != lastPreviewPath_) {
                paths.push_back(std::move(path));
            }
        }
    }
    ImageShot->Prefetch([paths = std::move(paths)] {
        std::vector<std::filesystem::path> files;
        for (const std::string& path : paths) {
            if (auto file = catalogue::FindFile(path)) {
                files.push_back(std::move(*file));
            }
        }
        return files;
    });
}

// ---------------------------------------------------------------------------------------------
// Item actions

void TForm1::LabelDblClick(int slot) {
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    if (model.TopRow() + slot - 1 >= model.RowCount()) {
        return;
    }
    OpenSelectedItem();
}

void TForm1::OpenSelectedItem() {
    if (CurrentCategory() < 1 || selectedSlot_ < 1) {
        return;
    }
    const int item = bsSkinStringGrid1->Model().TopRow() + selectedSlot_;
    shell_->OpenFolder(catalogue::FolderToShow(
        catalogue::ItemFolderPath(CurrentCategory(),
                                  catalogue_.Category(CurrentCategory()).Folder(item)),
        {}));
}

void TForm1::bsSkinStringGrid1KeyDown(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return;
    }
    const platform::ListModel& model = bsSkinStringGrid1->Model();
    const int k = model.Row() - model.TopRow() + 1;
    if (k >= 1 && k <= SlotCount) {
        LabelDblClick(k);
    }
}

void TForm1::UpdateFullPicturePath() {
    const int item = bsSkinStringGrid1->Model().Row() + 1;
    fullPicturePath_ = catalogue::FullPicturePath(
        CurrentCategory(), catalogue_.Category(CurrentCategory()).Folder(item));
}

void TForm1::ImageShotMouseMove() {
    if (CurrentCategory() < 1) {
        return;
    }
    UpdateFullPicturePath();
    ImageShot->setCursor(catalogue::FileExists(fullPicturePath_) ? Qt::PointingHandCursor
                                                                 : Qt::ArrowCursor);
}

void TForm1::ImageShotClick() {
    if (CurrentCategory() < 1) {
        return;
    }
    UpdateFullPicturePath();
    if (viewer_ != nullptr && catalogue::FileExists(fullPicturePath_)) {
        viewer_->ShowModal();
    }
}

QString TForm1::PublisherAddress() const {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("catalogue-browser"), QStringLiteral("catalogue-browser"));
    return settings
        .value(QStringLiteral("PublisherAddress"), QString::fromLatin1(DefaultPublisherAddress))
        .toString();
}

QString TForm1::ItemDescription(int item) const {
    const int category = CurrentCategory();
    return category < 1 ? QString() : Shown(catalogue_.Category(category).Description(item));
}

void TForm1::ImageLinkClick() {
    shell_->OpenWebAddress(PublisherAddress());
}
