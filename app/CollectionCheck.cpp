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

    static QString Refused(const medium::ImageRefusal& refusal, const QString& image) {
        using Why = medium::ImageRefusal::Why;
        const QString detail = QString::fromLocal8Bit(refusal.detail);
        switch (refusal.why) {
        case Why::None:
            break;
        case Why::CannotOpen:
            return tr("Cannot open the disc image (%1): %2").arg(detail, image);
        case Why::NotAFile:
            return tr("Not a disc image: %1").arg(image);
        case Why::NotIso9660:
            return tr("Not an ISO 9660 disc image: %1").arg(image);
        case Why::UdfOnly:
            return tr("A UDF disc image without ISO 9660 names, which cannot be read: %1")
                .arg(image);
        case Why::CutShort:
            return tr("The disc image is cut short: %1").arg(image);
        case Why::CannotRead:
            return tr("Cannot read the disc image (%1): %2").arg(detail, image);
        case Why::Damaged:
            return tr("The disc image is damaged (%1): %2").arg(detail, image);
        }
        return {};
    }
};

// Whether `name` at the medium's root is a folder, or may be one: a folder that cannot be read right
// now (any error but those that say the name is not there) is taken for one, a link to nowhere not.
bool MayBeFolder(medium::Medium& medium, const std::string& name) {
    int error = 0;
    const medium::Kind kind = medium.Status(name, &error);
    return kind == medium::Kind::Folder ||
           (kind == medium::Kind::Missing && error != ENOENT && error != ENOTDIR);
}

} // namespace

QString ImageRefusalText(const medium::ImageRefusal& refusal, const QString& image) {
    return CollectionTexts::Refused(refusal, image);
}

QString CollectionLacks(medium::Medium& medium, const QString& shown) {
    // This runs before the window's first frame: on a disc every question is a seek. Most
    // collections name the folder as the design does, which one question settles; the listing
    // below is for the others (a "db" from a disc burnt on another system) and for the refusal.
    if (MayBeFolder(medium, "DB")) {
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
        // A name whose kind the listing could not tell.
        if (entry.kind == medium::Kind::Missing && MayBeFolder(medium, entry.name)) {
            return {};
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
        medium::ImageRefusal refusal;
        if (medium::OpenImage(path, image, refusal) != 0) {
            return ImageRefusalText(refusal, shown);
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
