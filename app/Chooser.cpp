#include "Chooser.h"

#include "Application.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace app {
namespace {

class ChooserTexts {
    Q_DECLARE_TR_FUNCTIONS(Chooser)
};

// Qt's folder dialog, which also takes a disc image file: in a folder chooser a file cannot be
// chosen, so a file named or picked is taken here.
class CollectionDialog : public QFileDialog {
  public:
    explicit CollectionDialog(const QString& start)
        : QFileDialog(nullptr, ChooserTexts::tr("Choose the collection's folder"), start) {
        // The desktop's own dialog would not show the images, nor let one be taken.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setNameFilter(ChooserTexts::tr("Folders and disc images (*.iso *.ISO)"));
        // A folder chooser takes no file and says so with its button; an image it takes. This
        // runs after the dialog's own judgement of what is named, as it was connected later.
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (name != nullptr && buttons != nullptr) {
            const auto takeImage = [this, buttons] {
                const QStringList files = selectedFiles();
                if (files.size() == 1 && QFileInfo(files.front()).isFile()) {
                    if (QPushButton* choose = buttons->button(QDialogButtonBox::Open)) {
                        choose->setEnabled(true);
                    }
                }
            };
            connect(name, &QLineEdit::textChanged, this, takeImage);
            connect(this, &QFileDialog::currentChanged, this, takeImage);
        }
    }
    [[nodiscard]] QString Chosen() const { return chosen_; }

  protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.front()).isFile()) {
            chosen_ = files.front();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !files.isEmpty()) {
            chosen_ = selectedFiles().value(0);
        }
    }

  private:
    QString chosen_;
};

// Qt's dialog keeps its last folder and history in the user's settings (QtProject.conf) when it
// goes; the browser writes nothing, so the dialog's settings go to a folder that goes with it.
class SettingsAside {
  public:
    SettingsAside() { Redirect(aside_.path()); }
    ~SettingsAside() {
        Redirect(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    SettingsAside(const SettingsAside&) = delete;
    SettingsAside& operator=(const SettingsAside&) = delete;

  private:
    static void Redirect(const QString& path) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }
    QTemporaryDir aside_;
};

} // namespace

QString ChooseCollection(QString start, const std::function<QString(const QString&)>& lacks) {
    for (;;) {
        QString chosen;
        {
            const SettingsAside aside;
            CollectionDialog dialog(start);
            if (dialog.exec() != QDialog::Accepted) {
                return {};
            }
            chosen = dialog.Chosen();
        }
        if (chosen.isEmpty()) {
            return {};
        }
        const QString missing = lacks(chosen);
        if (missing.isEmpty()) {
            return chosen;
        }
        platform::ShowErrorBox(missing);
        start = QFileInfo(chosen).isFile() ? QFileInfo(chosen).path() : chosen;
    }
}

} // namespace app
