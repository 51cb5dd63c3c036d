#include "Application.h"

#include "Accessible.h"
#include "Identity.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QToolTip>
#include <QWidget>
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

void ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    message + QLatin1Char('.'), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace platform
