#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

// The application object. A failure inside any event handler ends that handler and is reported:
// the message goes to the standard error box and the program goes on. The platform's widgets
// catch their handlers' failures themselves (Guarded); notify() is the net for the rest, so no
// exception escapes into Qt's event loop. It also shows the hints itself, so that they stay up
// for the hint hide pause.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where caught failures are reported; the default is ShowErrorBox. Tests record instead.
    // An empty sink restores the default.
    void SetErrorSink(std::function<void(const QString&)> sink);
    void ReportError(const QString& message);

    // SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C in a terminal, a terminal closed)
    // end the event loop as closing the window does, so that what the program made on its way is
    // undone (the copies of a disc image's folders); a second one while it is ending ends it at
    // once.
    void EndOnTerminationSignals();

    // How long a hint stays up once shown (the platform's default is 2500 ms).
    void SetHintHidePause(int ms);
    [[nodiscard]] int HintHidePause() const { return hintHidePause_; }

    [[nodiscard]] static Application* Instance();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> errorSink_;
    int hintHidePause_ = 2500;
};

// Reports a caught failure to the application's error sink; without a platform::Application
// (a plain QApplication) it can only be logged.
void ReportFailure(const QString& message);

// Runs window code from inside an event handler of the platform's widgets and timers. A failure
// is reported right here, so that it never unwinds through Qt's widget code, which is built
// without exception support; Application::notify stays the net for everything else.
template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ReportFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("Unknown error"));
    }
}

// The standard error box: modal, error icon, OK, the application's title as caption and the
// message followed by a full stop. It is wide enough for its title not to be cut.
void ShowErrorBox(const QString& message);

} // namespace platform
