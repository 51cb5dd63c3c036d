#pragma once

#include <QString>
#include <filesystem>
#include <memory>

namespace medium {
class Medium;
struct ImageRefusal;
} // namespace medium

namespace app {

// What keeps the folder on `medium` from being a collection, said for the user: a collection keeps
// its catalogue in a folder DB at its root (in any letter case, as collections are made on
// Windows). Empty when the folder has one, and also when it cannot be read right now (an I/O
// error, a FUSE mount that went away, a disc not yet ready): such a folder is opened all the same,
// and read once it can be. A DB folder whose files are missing or broken makes a collection too;
// loading it reports what is wrong. `shown` is the folder as the user gave or chose it.
[[nodiscard]] QString CollectionLacks(medium::Medium& medium, const QString& shown);

// Why the disc image `image` (as the user gave or chose it) cannot be opened, said for the user in
// their language; empty for a refusal that says nothing is wrong.
[[nodiscard]] QString ImageRefusalText(const medium::ImageRefusal& refusal, const QString& image);

// Opens the collection at `path`, given or chosen by the user as `shown`: a folder, or a disc
// image file (ISO 9660) that holds the collection. Returns the message for the user when it is no
// collection (not there, no folder and no image, no DB folder, an image that cannot be read);
// empty, with `medium` set, otherwise. Only a folder or image that cannot be read right now is
// opened all the same: the browser reads it once it can.
[[nodiscard]] QString OpenCollection(const std::filesystem::path& path, const QString& shown,
                                     std::shared_ptr<medium::Medium>& medium);

} // namespace app
