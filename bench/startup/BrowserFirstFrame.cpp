#include "Application.h"
#include "Assets.h"
#include "BrowsingSession.h"
#include "CollectionCheck.h"
#include "FirstFrameNotes.h"
#include "Picture.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QTimer>
#include <cstdio>

// The browser as main() starts it, on the collection given (a folder or a disc image) or else in
// the working folder, opened as main() opens it, quitting once its first frame is painted: the
// window with the catalogue on it, or with CB_STARTUP_UNTIL=preview the first frame that also
// shows the first preview (read and decoded on the medium's worker while the window comes up).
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
            QTimer::singleShot(0, qApp, [] {
                NoteFrameDrawn();
                QCoreApplication::quit();
            });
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
    const std::filesystem::path given = argc > 1 ? argv[1] : ".";
    std::shared_ptr<medium::Medium> collection;
    if (const QString refused =
            app::OpenCollection(given, QString::fromLocal8Bit(given.c_str()), collection);
        !refused.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(refused));
        return 2;
    }
    // Qt's own options are not read, as by the browser.
    int applicationArgc = 1;
    platform::Application application(applicationArgc, argv);
    cb_init_assets();
    TForm1 Form1(std::move(collection));
    auto* Form2 = new TForm2(&Form1);
    Form1.SetViewer(Form2);
    auto* preview = Form1.findChild<platform::TImage*>(QStringLiteral("ImageShot"));
    FirstFrame watch(&Form1, preview);
    preview->installEventFilter(&watch);
    Form1.installEventFilter(&watch);
    Form1.show();
    return application.exec();
}
