#include "Chooser.h"

#include "Application.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace app {
namespace {

class ChooserTexts {
    Q_DECLARE_TR_FUNCTIONS(Chooser)
};

} // namespace

QString ChooseCollection(QString start, const std::function<QString(const QString&)>& lacks) {
    for (;;) {
        const QString folder = QFileDialog::getExistingDirectory(
            nullptr, ChooserTexts::tr("Choose the collection's folder"), start);
        if (folder.isEmpty()) {
            return {};
        }
        const QString missing = lacks(folder);
        if (missing.isEmpty()) {
            return folder;
        }
        platform::ShowErrorBox(missing);
        start = folder;
    }
}

} // namespace app
