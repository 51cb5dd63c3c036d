#include "Unit1Tulix.h"

#include "Access.h"
#include "Accessible.h"
#include "Application.h"
#include "BrowsingSession.h"
#include "Label.h"
#include "Medium.h"
#include "Motion.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "Shell.h"
#include "ShownText.h"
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
#include <vector>

using namespace form1;
using session::ShownText;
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

TForm1::TForm1(std::shared_ptr<medium::Medium> medium, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(std::make_unique<session::BrowsingSession>(std::move(medium))),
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
    // Read once, here, before the first frame: the settings file is on a disc too.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("catalogue-browser"), QStringLiteral("catalogue-browser"));
    publisherAddress_ =
        settings
            .value(QStringLiteral("PublisherAddress"), QString::fromLatin1(DefaultPublisherAddress))
            .toString();
    // The two large pieces of artwork are decoded beside the building of the controls and the
    // accessible tree (the catalogue is meanwhile read on the session's worker), which makes the
    // window come up sooner: the first question to the accessibility bridge waits on the session
    // bus, and the artwork is ready by then.
    const qreal ratio = qApp->devicePixelRatio();
    platform::Worker artwork;
    QImage window;
    QImage panel;
    artwork.Start([ratio](const platform::CancelFlag&) { return Art("window", ratio); },
                  [&window](QImage image) { window = std::move(image); });
    artwork.Start([ratio](const platform::CancelFlag&) { return Art("panel", ratio); },
                  [&panel](QImage image) { panel = std::move(image); });
    motion_ = new platform::Motion(this);
    CreateControls();
    ApplySkin();
    Connect();
    ConnectSession();
    InstallShortcuts(*this, [this](const Shortcut& shortcut) { RunShortcut(shortcut); });
    DescribeForScreenReaders();
    ShowDesignNames(false);
    artwork.Finish();
    Image1->SetPicture(window);
    Image2->SetPicture(panel);
}

TForm1::~TForm1() {
    // The pictures go before the session whose worker they use.
    delete client_;
}

void TForm1::SetViewer(TForm2* viewer) {
    viewer_ = viewer;
    if (viewer != nullptr) {
        viewer->SetWorker(&session_->Head(), session::ViewerPriority);
        viewer->SetPictureName([this] { return session_->CurrentItemName(); });
        connect(viewer, &TForm2::PictureLoaded, session_.get(),
                &session::BrowsingSession::ViewerLoaded);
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
    if (!motion_->Wanted()) {
        StopBlinking();
    }
    NameControls();
}

// The design's names: how tests, and anyone reading the widget tree, find the controls.
void TForm1::NameControls() {
    const std::pair<QObject*, const char*> single[] = {
        {Image1, "Image1"},       {Panel1, "Panel1"},       {Panel2, "Panel2"},
        {Image2, "Image2"},       {Image3, "Image3"},       {Image4, "Image4"},
        {Image5, "Image5"},       {Shape1, "Shape1"},       {Shape2, "Shape2"},
        {Shape3, "Shape3"},       {Shape4, "Shape4"},       {ImageShot, "ImageShot"},
        {ImageLink, "ImageLink"}, {LabelAbout, "LabelAbout"}, {LabelAboutText, "LabelAboutText"},
        {LabelPodScreenwotom, "LabelPodScreenwotom"},        {Timer1, "Timer1"},
        {Timer2, "Timer2"},
    };
    for (const auto& [control, name] : single) {
        control->setObjectName(QLatin1String(name));
    }
    const auto numbered = [](const auto& controls, const QString& pattern, int first) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            controls[i]->setObjectName(pattern.arg(first + int(i)));
        }
    };
    numbered(SectionButtons, QStringLiteral("Image%1"), 6);
    numbered(Markers, QStringLiteral("punkt%1a"), 1);
    numbered(Menus, QStringLiteral("Menu%1"), 1);
    numbered(TabCaptions, QStringLiteral("ppunkt%1"), 1);
    numbered(Slots, QStringLiteral("Label%1"), 1);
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
    LabelPodScreenwotom->SetCaption(Shown(session::NoScreenshot));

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
    session::BrowsingSession* session = session_.get();
    for (int s = 0; s < SlotCount; ++s) {
        connect(Slots[s], &TLabel::Click, session, [session, s] { session->ClickSlot(s + 1); });
        connect(Slots[s], &TLabel::DblClick, session,
                [session, s] { session->DoubleClickSlot(s + 1); });
    }
    connect(bsSkinStringGrid1, &platform::TStringGrid::KeyDown, session,
            &session::BrowsingSession::KeyDown);
    connect(ImageShot, &TImage::MouseMove, session, &session::BrowsingSession::PointAtPreview);
    connect(ImageShot, &TImage::Click, session, &session::BrowsingSession::ViewPicture);
    connect(ImageShot, &TImage::LoadFinished, session, &session::BrowsingSession::PreviewLoaded);
    connect(ImageLink, &TImage::Click, this, &TForm1::ImageLinkClick);
    connect(Image4, &TImage::Click, this, &TForm1::Image4Click);
    connect(Image5, &TImage::Click, this, &TForm1::Image5Click);
    connect(Timer1, &platform::TTimer::Tick, this, &TForm1::Timer1Timer);
    connect(Timer2, &platform::TTimer::Tick, this, &TForm1::Timer2Timer);
    connect(motion_, &platform::Motion::Changed, this, &TForm1::FollowMotionPreference);
}

void TForm1::ConnectSession() {
    using session::BrowsingSession;
    BrowsingSession* session = session_.get();
    bsSkinStringGrid1->SetModel(session->List());
    ImageShot->SetWorker(&session->Head(), session::SelectionPriority);
    connect(session, &BrowsingSession::StartingUp, this, &TForm1::StartingUp);
    connect(session, &BrowsingSession::CatalogueShown, this, &TForm1::CatalogueShown);
    // A load that failed leaves the window in its design state, captions and all.
    connect(session, &BrowsingSession::LoadFailed, this, [this] { ShowDesignNames(true); });
    connect(session, &BrowsingSession::RowsChanged, this, &TForm1::FillVisibleRows);
    connect(session, &BrowsingSession::HighlightChanged, this, &TForm1::ShowHighlight);
    connect(session, &BrowsingSession::PreviewWanted, this, &TForm1::ShowPreview);
    connect(session, &BrowsingSession::PreviewDropped, ImageShot, &TImage::CancelLoad);
    connect(session, &BrowsingSession::PreviewShown, this, &TForm1::ShowPreviewVisibility);
    connect(session, &BrowsingSession::DescriptionChanged, this, &TForm1::ShowDescription);
    connect(session, &BrowsingSession::FullPictureKnown, this, [this](bool present) {
        ImageShot->setCursor(present ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // Shown once the hand-over that asked for it is done: the viewer is modal.
    connect(session, &BrowsingSession::ViewerWanted, this,
            [this](const platform::PictureSource& source, QSize picture) {
                QTimer::singleShot(0, this, [this, source, picture] {
                    platform::Guarded([this, &source, picture] { ShowViewer(source, picture); });
                });
            });
    connect(session, &BrowsingSession::NoFullPicture, this, &TForm1::SayNothingToView);
    connect(session, &BrowsingSession::FolderWanted, this,
            [this](const std::filesystem::path& folder) { shell_->OpenFolder(folder); });
    connect(session, &BrowsingSession::ErrorFound, this, &platform::ReportFailure);
}

void TForm1::DescribeForScreenReaders() {
    ScreenReaderView view;
    view.window = this;
    view.menus = Menus;
    view.tabBar = Shape4;
    view.tabs = TabCaptions;
    view.grid = bsSkinStringGrid1;
    view.scrollBar = bsSkinScrollBar1;
    view.listFrame = Shape1;
    view.rows = Slots;
    view.preview = ImageShot;
    view.placeholder = LabelPodScreenwotom;
    view.aboutText = LabelAboutText;
    view.description = LabelAbout;
    view.minimise = Image4;
    view.close = Image5;
    view.link = ImageLink;
    view.linkAddress = [this] { return PublisherAddress(); };
    view.run = [this](const Shortcut& shortcut) { RunShortcut(shortcut); };
    view.openItem = [this](int row) { session_->OpenItem(row); };
    form1::DescribeForScreenReaders(view, *session_);
}

// ---------------------------------------------------------------------------------------------
// Window events

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On Windows, showing the main window activates it, and that first activation starts the
    // browser. The sound form of this is the first showing itself: a Wayland compositor withholds
    // activation from a window launched without an activation token (from a terminal, a script, a
    // disc's autorun), and an X server without a window manager activates nothing. So the start-up
    // routine runs once after the first showing, whether or not the window is ever activated,
    // and as soon as the catalogue has been read beside it. Later showings and activations (the
    // viewer closing, switching back from another program) must not reload the catalogue and
    // throw away the user's place.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this] { platform::Guarded([this] { session_->Start(); }); });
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
    const int current = session_->CurrentSection();
    if (current < 1 || current > SectionCount) {
        return;
    }
    for (int s = 1; s <= SectionCount; ++s) {
        if (s != current) {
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
    if (!motion_->Wanted()) {
        StopBlinking();
        return;
    }
    SetTabColors(TabLight);
    Timer2->Start();
    Timer1->Stop();
}

void TForm1::Timer2Timer() {
    SetTabColors(TabDark);
    Timer1->Start();
    Timer2->Stop();
}

// The steady style the captions take once the pointer has passed over them.
void TForm1::StopBlinking() {
    Timer1->Stop();
    Timer2->Stop();
    SetTabColors(TabDark);
}

void TForm1::ppunkt2MouseMove() {
    captionsSettled_ = true;
    StopBlinking();
}

// Blinking stops while assistive technology is active or the desktop asks for no animations, and
// goes on as designed once neither holds, unless the pointer has settled the captions meanwhile.
void TForm1::FollowMotionPreference() {
    if (!motion_->Wanted()) {
        StopBlinking();
    } else if (!captionsSettled_ && !Timer1->Running() && !Timer2->Running()) {
        Timer1->Start();
    }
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

void TForm1::RunShortcut(const Shortcut& shortcut) {
    switch (shortcut.command) {
    case Command::ChooseSection:
        // As the pointer does on its way to the press: it lights the section's marker.
        MenuMouseMove(shortcut.section);
        MenuMouseDown(shortcut.section);
        return;
    case Command::NextTab:
    case Command::PreviousTab:
        if (const int tab =
                session_->Navigation().NeighbourTab(shortcut.command == Command::NextTab)) {
            ppunktClick(tab);
        }
        return;
    case Command::ViewPicture:
        // The preview takes a click only while it is shown; a screen reader's user hears what
        // stands in its place.
        if (!ImageShot->isHidden()) {
            session_->ViewPicture();
        } else {
            SayNothingToView();
        }
        return;
    case Command::ScrollDescription:
        ScrollDescription(shortcut.step);
        return;
    case Command::OpenWebAddress:
        ImageLinkClick();
        return;
    case Command::Minimise:
        Image4Click();
        return;
    case Command::Close:
        Image5Click();
        return;
    }
}

void TForm1::ScrollDescription(QAbstractSlider::SliderAction step) {
    if (!ScrollBox1->isHidden()) {
        ScrollBox1->verticalScrollBar()->triggerAction(step);
    }
}

// Nothing to view: a sighted user sees as much, a screen reader's user is told: the words that
// stand in the preview's place, or that the item has no full-size picture.
void TForm1::SayNothingToView() {
    const bool standIn = ImageShot->isHidden() && !LabelPodScreenwotom->isHidden() &&
                         !LabelPodScreenwotom->Caption().isEmpty();
    platform::Announce(this, standIn
                                 ? platform::WithoutAccelerators(LabelPodScreenwotom->Caption())
                                 : tr("No full-size picture"));
}

// ---------------------------------------------------------------------------------------------
// Start-up

// The design names its captions after the controls ("Menu1", "ppunkt1", 25 "Label1"), which the
// catalogue then replaces. While it is still being read (two seconds from a slow disc, or until a
// disc not yet readable is), the window draws no such caption rather than show the user names
// that mean nothing to them.
void TForm1::ShowDesignNames(bool shown) {
    std::vector<TLabel*> named(Menus.begin(), Menus.end());
    named.insert(named.end(), TabCaptions.begin(), TabCaptions.end());
    named.insert(named.end(), Slots.begin(), Slots.end());
    named.push_back(LabelAbout);
    named.push_back(LabelAboutText);
    for (TLabel* label : named) {
        label->SetCaptionWithheld(!shown);
    }
}

void TForm1::StartingUp() {
    ShowDesignNames(true);
    const catalogue::Catalogue& catalogue = session_->Catalogue();
    for (int s = 0; s < SectionCount; ++s) {
        Menus[s]->SetCaption(ShownText(catalogue.MenuLine(session::Sections[s].captionLine)));
    }
    bsSkinStringGrid1->setFixedWidth(0);
    ImageShot->Clear();
    SetRowCursors();
}

void TForm1::CatalogueShown() {
    platform::SetAccessibleCurrent(Menus[0], true);
    bsSkinStringGrid1->setEnabled(true);
    bsSkinStringGrid1->setFocus();
    if (auto* app = platform::Application::Instance()) {
        app->SetHintHidePause(HintHidePauseMs);
    }
    const catalogue::Catalogue& catalogue = session_->Catalogue();
    for (int k = 0; k < TabCount; ++k) {
        TabCaptions[k]->SetCaption(ShownText(catalogue.MenuLine(session::Sections[0].tabLines[k])));
    }
    RelayoutTabs();
    if (motion_->Wanted() && !captionsSettled_) {
        Timer1->Start();
    }
}

// ---------------------------------------------------------------------------------------------
// Sections and tabs

void TForm1::ApplyListAndDetail(bool includingGrid) {
    ImageShot->show();
    Shape2->show();
    LabelPodScreenwotom->SetCaption(Shown(session::NoScreenshot));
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

void TForm1::ApplyDisplay(session::PreviewDisplay display) {
    using session::PreviewDisplay;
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
    const session::SectionRow& row = session_->ChooseSection(section);
    ApplyListAndDetail(false);
    if (row.showsAboutText) {
        LabelAboutText->show();
        LabelAboutText->SetCaption(ShownText(session_->Catalogue().AboutManualText));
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
        TabCaptions[k]->SetCaption(ShownText(session_->Navigation().TabCaption(k + 1)));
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
    const session::TabCell& cell = session_->ChooseTab(tab);
    ApplyDisplay(cell.display);
    if (!cell.opensFolder.empty() || cell.category == 0) {
        return;
    }
    ApplyListAndDetail(true);
    if (!cell.placeholder.empty()) {
        LabelPodScreenwotom->SetCaption(Shown(cell.placeholder));
    }
    if (cell.hidesPlaceholder) {
        LabelPodScreenwotom->hide();
    }
    if (session_->Navigation().CurrentLayout() == session::Layout::WideList) {
        ApplyWideList();
    }
    SetTabStyles(tab);
    if (cell.emptiesPicture) {
        ImageShot->Clear();
    }
    ListReload();
}

void TForm1::ListReload() {
    SetRowCursors();
    session_->ReloadList();
    bsSkinStringGrid1->setEnabled(true);
    bsSkinStringGrid1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The item list and the detail pane, as the session has them

void TForm1::FillVisibleRows() {
    const platform::ListModel& model = session_->List();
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

void TForm1::ShowHighlight(int slot) {
    ClearRowHighlight();
    if (slot >= 1 && slot <= SlotCount) {
        Slots[slot - 1]->SetFontColor(VclColor(SelectedRowColor));
        Slots[slot - 1]->SetFontStyle(platform::fsBold);
    }
}

void TForm1::ShowPreview(const platform::PictureSource& source,
                         const std::vector<platform::PictureSource>& neighbours) {
    ImageShot->LoadFrom(source);
    ImageShot->Prefetch(neighbours);
}

void TForm1::ShowPreviewVisibility(bool picture, bool placeholder) {
    ImageShot->setVisible(picture);
    LabelPodScreenwotom->setVisible(placeholder);
}

void TForm1::SetDescription(const QString& caption) {
    LabelAbout->SetCaption(caption);
    aboutBox_->resize(277, LabelAbout->y() + LabelAbout->height() + 5);
}

void TForm1::ShowDescription(const QString& caption, const QString& hint) {
    if (caption != LabelAbout->Caption()) {
        SetDescription(caption);
        ScrollBox1->verticalScrollBar()->setValue(0);
    }
    LabelAbout->SetHint(hint);
}

void TForm1::ShowViewer(const platform::PictureSource& source, QSize picture) {
    if (viewer_ == nullptr) {
        return;
    }
    viewer_->ShowModal(source, picture);
    // Back in the list. A window manager gives the keyboard back to this window itself; a bare X
    // server leaves it nowhere once the viewer is gone, so the window asks for it when it does not
    // have it. Not on Wayland, where asking raises a "ready" notice instead, and the compositor
    // gives the focus back to the viewer's parent anyway.
    bsSkinStringGrid1->setFocus();
    if (!isActiveWindow() && !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        activateWindow();
    }
}

void TForm1::ImageLinkClick() {
    shell_->OpenWebAddress(PublisherAddress());
}
