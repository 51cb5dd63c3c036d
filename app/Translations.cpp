#include "Translations.h"

#include "Identity.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {
namespace {

// The display name comes from the top of CMakeLists.txt; translators see its default here, and a
// build that names the program otherwise shows that name untranslated.
[[maybe_unused]] constexpr const char* DefaultDisplayName =
    QT_TRANSLATE_NOOP("Identity", "Catalogue Browser");

void Install(QCoreApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale::system(), name, QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

void InstallTranslations(QCoreApplication& application) {
    Install(application, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(application, QString::fromLatin1(identity::ProgramName),
            QStringLiteral(":/translations"));
}

QString DisplayName() {
    return QCoreApplication::translate("Identity", identity::DisplayName);
}

} // namespace app
