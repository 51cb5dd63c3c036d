#pragma once

#include <QString>

namespace medium {
class Medium;
}

namespace app {

// What keeps the folder on `medium` from being a collection, said for the user: a collection keeps
// its catalogue in a folder DB at its root (in any letter case, as collections are made on
// Windows). Empty when the folder has one, and also when it cannot be read right now (an I/O
// error, a FUSE mount that went away, a disc not yet ready): such a folder is opened all the same,
// and read once it can be. A DB folder whose files are missing or broken makes a collection too;
// loading it reports what is wrong. A folder that is not there, or is no folder, is not judged
// here: opening it says so. `shown` is the folder as the user gave or chose it.
[[nodiscard]] QString CollectionLacks(medium::Medium& medium, const QString& shown);

} // namespace app
