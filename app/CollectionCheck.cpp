#include "CollectionCheck.h"

#include "Catalogue.h"
#include "FolderMedium.h"
#include "ImageMedium.h"
#include "StartOptions.h"

#include <QCoreApplication>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace app {
namespace {

class CollectionTexts {
    Q_DECLARE_TR_FUNCTIONS(CollectionCheck)

  public:
    static QString NoDb(const QString& folder) {
        return tr("Not a collection: %1 has no DB folder with the catalogue files").arg(folder);
    }
};

// The errors that say a name is not there; any other means the medium cannot be read right now.
bool NotThere(int error) {
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

QString CollectionLacks(medium::Medium& medium, const QString& shown) {
    // This runs before the window's first frame: on a disc every question is a seek. Most
    // collections name the folder as the design does, which one question settles; the listing
    // below is for the others (a "db" from a disc burnt on another system) and for the refusal.
    int error = 0;
    const medium::Kind named = medium.Status("DB", &error);
    if (named == medium::Kind::Folder || (named == medium::Kind::Missing && !NotThere(error))) {
        return {};
    }
    std::vector<medium::Entry> entries;
    if (medium.List({}, entries) != 0) {
        return {};
    }
    for (const medium::Entry& entry : entries) {
        if (!catalogue::IsDbFolderName(entry.name)) {
            continue;
        }
        if (entry.kind == medium::Kind::Folder) {
            return {};
        }
        // A name whose kind the listing could not tell: a link to nowhere is no folder, but a
        // folder that cannot be read right now may well be one.
        if (entry.kind == medium::Kind::Missing) {
            error = 0;
            const medium::Kind now = medium.Status(entry.name, &error);
            if (now == medium::Kind::Folder || (now == medium::Kind::Missing && !NotThere(error))) {
                return {};
            }
        }
    }
    return CollectionTexts::NoDb(shown);
}

QString OpenCollection(const std::filesystem::path& path, const QString& shown,
                       std::shared_ptr<medium::Medium>& medium) {
    medium.reset();
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        std::unique_ptr<medium::ImageMedium> image;
        std::string message;
        if (medium::OpenImage(path, image, message) != 0) {
            return QString::fromStdString(message);
        }
        medium = std::move(image);
    } else if (const QString refused = CheckFolder(path, shown); !refused.isEmpty()) {
        return refused;
    } else {
        medium = std::make_shared<medium::FolderMedium>(path);
    }
    if (const QString lacks = CollectionLacks(*medium, shown); !lacks.isEmpty()) {
        medium.reset();
        return lacks;
    }
    return {};
}

} // namespace app
