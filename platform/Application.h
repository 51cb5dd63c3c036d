#pragma once

#include <QApplication>
#include <functional>

namespace platform {

// The application object. Its notify() is the one place where a failure inside any event handler
// is caught: the message goes to the standard error box and the program goes on. No exception
// escapes into Qt's event loop.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where caught failures are reported; the default is ShowErrorBox. Tests record instead.
    void SetErrorSink(std::function<void(const QString&)> sink);
    void ReportError(const QString& message);

    // How long a hint stays up once shown (the platform's default is 2500 ms).
    void SetHintHidePause(int ms);
    [[nodiscard]] int HintHidePause() const { return hintHidePause_; }

    [[nodiscard]] static Application* Instance();

private:
    std::function<void(const QString&)> errorSink_;
    int hintHidePause_ = 2500;
};

// The standard error box: modal, error icon, OK, the application's title as caption and the
// message followed by a full stop.
void ShowErrorBox(const QString& message);

} // namespace platform
