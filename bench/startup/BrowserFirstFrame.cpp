#include "Application.h"
#include "Assets.h"
#include "Picture.h"
#include "ResidentMemory.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QTimer>

// The browser as main() starts it, quitting once its first frame is painted: the window with the
// catalogue on it, or with CB_STARTUP_UNTIL=preview the first frame that also shows the first
// preview (decoded by its worker while the window comes up).
namespace {
class FirstFrame : public QObject {
  public:
    explicit FirstFrame(TForm1* form)
        : form_(form), untilPreview_(qgetenv("CB_STARTUP_UNTIL") == "preview") {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || quitting_ || form_->CurrentSection() != 1) {
            return false;
        }
        const bool previewDone = (watched == form_->ImageShot && !form_->ImageShot->Loading()) ||
                                 !form_->ImageShot->isVisible();
        if (!untilPreview_ || previewDone) {
            quitting_ = true;
            NoteResidentMemory();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    TForm1* form_;
    bool untilPreview_;
    bool quitting_ = false;
};
} // namespace

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    cb_init_assets();
    TForm1 Form1;
    auto* Form2 = new TForm2(&Form1);
    Form1.SetViewer(Form2);
    FirstFrame watch(&Form1);
    Form1.ImageShot->installEventFilter(&watch);
    Form1.installEventFilter(&watch);
    Form1.show();
    return application.exec();
}
