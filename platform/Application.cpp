#include "Application.h"

#include "Accessible.h"
#include "Identity.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHelpEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The names the desktop shows: the error box's caption, the window's title in taskbars and
    // the compositor's match with the installed desktop entry and its icon.
    setApplicationName(QString::fromLatin1(identity::ProgramName));
    setApplicationDisplayName(QString::fromUtf8(identity::DisplayName));
    setApplicationVersion(QString::fromLatin1(identity::Version));
    setDesktopFileName(QString::fromLatin1(identity::AppId));
    // Application-wide filter: sees every tool-tip request before the widget's default showing.
    installEventFilter(this);
    InstallAccessibility();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = true;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::SetErrorSink(std::function<void(const QString&)> sink) {
    errorSink_ = std::move(sink);
}

void Application::ReportError(const QString& message) {
    if (errorSink_) {
        errorSink_(message);
    } else {
        ShowErrorBox(message);
    }
}

namespace {

// The signal handler's way to the event loop: a byte written to one end of a socket pair, which
// the loop reads from the other (write() is one of the few calls a handler may make).
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t ending = 0;

extern "C" void OnTerminationSignal(int signal) {
    if (ending != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    ending = 1;
    const char byte = char(signal);
    (void)!::write(signalPipe[0], &byte, 1);
}

} // namespace

void Application::EndOnTerminationSignals() {
    if (signalPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier] {
        char byte = 0;
        (void)!::read(signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        // Every event loop ends, a modal one's too (the viewer, an error box).
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

void Application::SetHintHidePause(int ms) {
    hintHidePause_ = ms;
}

Application* Application::Instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A widget without a hint is left to Qt, which passes the request on to its parent.
        if (!widget->toolTip().isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, hintHidePause_);
            event->accept();
            return true;
        }
    }
    return QApplication::eventFilter(watched, event);
}

void ReportFailure(const QString& message) {
    if (Application* app = Application::Instance()) {
        app->ReportError(message);
    } else {
        qCritical("%s", qUtf8Printable(message));
    }
}

namespace {

// The width a window needs for a title bar to show its whole title.
int TitleRoom(const QWidget& window) {
    // Title bars draw their text in a bold face of about the application's font, beside the
    // window's icon and its buttons (minimise, maximise, close), each about as wide as the bar
    // is high.
    QFont font = window.font();
    font.setBold(true);
    const int bar = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                         QFontMetrics(font).height() * 2);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 4 * bar;
}

} // namespace

void ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    message + QLatin1Char('.'), QMessageBox::Ok, QApplication::activeWindow());
    // The box takes the width of its text; a window manager cuts a title wider than its window.
    // A row of the title's width under the text keeps the box at least that wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace platform
