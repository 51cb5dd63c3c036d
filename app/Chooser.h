#pragma once

#include <QString>
#include <functional>

namespace app {

// Asks for the collection's folder, or a disc image that holds it, in Qt's folder chooser that
// opens at `start`, until the user picks a collection or cancels. One that `lacks` something to be
// a collection (what OpenCollection says) is refused in the error box, which says what it lacks,
// and the chooser asks again from there. Returns the folder or image chosen; empty when the user
// cancelled. It writes nothing: the chooser's own settings are put aside.
[[nodiscard]] QString ChooseCollection(QString start,
                                       const std::function<QString(const QString&)>& lacks);

} // namespace app
