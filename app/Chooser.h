#pragma once

#include <QString>
#include <functional>

namespace app {

// Asks for the collection's folder in a folder chooser that opens at `start`, until the user picks
// a collection or cancels. A folder that `lacks` something to be a collection (CollectionLacks)
// is refused in the error box, which says what it lacks, and the chooser asks again from there.
// Returns the folder chosen; empty when the user cancelled.
[[nodiscard]] QString ChooseCollection(QString start,
                                       const std::function<QString(const QString&)>& lacks);

} // namespace app
