#include "Application.h"
#include "Assets.h"
#include "BrowsingSession.h"
#include "FolderMedium.h"
#include "Picture.h"
#include "ResidentMemory.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QTimer>

// The browser as main() starts it, on the collection in the working folder, quitting once its
// first frame is painted: the window with the catalogue on it, or with CB_STARTUP_UNTIL=preview
// the first frame that also shows the first preview (read and decoded on the medium's worker
// while the window comes up).
namespace {
class FirstFrame : public QObject {
  public:
    FirstFrame(TForm1* form, platform::TImage* preview)
        : form_(form), preview_(preview),
          untilPreview_(qgetenv("CB_STARTUP_UNTIL") == "preview") {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || quitting_ || !form_->Session().Started()) {
            return false;
        }
        const bool previewDone =
            (watched == preview_ && !preview_->Loading()) || !preview_->isVisible();
        if (!untilPreview_ || previewDone) {
            quitting_ = true;
            NoteResidentMemory();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    TForm1* form_;
    platform::TImage* preview_;
    bool untilPreview_;
    bool quitting_ = false;
};
} // namespace

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    cb_init_assets();
    TForm1 Form1(std::make_shared<medium::FolderMedium>("."));
    auto* Form2 = new TForm2(&Form1);
    Form1.SetViewer(Form2);
    auto* preview = Form1.findChild<platform::TImage*>(QStringLiteral("ImageShot"));
    FirstFrame watch(&Form1, preview);
    preview->installEventFilter(&watch);
    Form1.installEventFilter(&watch);
    Form1.show();
    return application.exec();
}
