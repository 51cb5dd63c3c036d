#include "FirstFrameNotes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// The floor for start-up: a bare frameless 800 x 600 window with one label that quits once its
// first frame is painted.
namespace {
class Window : public QWidget {
  public:
    Window() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setFixedSize(800, 600);
        new QLabel(QStringLiteral("Каталог"), this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!quitting_) {
            quitting_ = true;
            NoteResidentMemory();
            QTimer::singleShot(0, qApp, [] {
                NoteFrameDrawn();
                QCoreApplication::quit();
            });
        }
    }

  private:
    bool quitting_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.show();
    return app.exec();
}
