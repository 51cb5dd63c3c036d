#pragma once

#include <QString>

class QCoreApplication;

namespace app {

// Puts the user's language into `application`: Qt's own texts (the folder chooser, the buttons of
// the message boxes, the command line's parser) from Qt's translations, the program's own texts
// from its catalogue, compiled into the program. The language is the environment's (LANGUAGE,
// then LC_ALL, LC_MESSAGES and LANG, as Qt reads them itself: the system locale need not be
// installed). The design's own texts (the captions from the data files, the viewer's caption, the
// placeholders) are never translated.
void InstallTranslations(QCoreApplication& application);

// The program's name as users see it, in their language.
[[nodiscard]] QString DisplayName();

} // namespace app
