#include "CollectionCheck.h"

#include "Medium.h"

#include <QCoreApplication>
#include <cerrno>
#include <string>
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

bool IsDbName(const std::string& name) {
    return name.size() == 2 && (name[0] == 'D' || name[0] == 'd') &&
           (name[1] == 'B' || name[1] == 'b');
}

} // namespace

QString CollectionLacks(medium::Medium& medium, const QString& shown) {
    std::vector<medium::Entry> entries;
    if (medium.List({}, entries) != 0) {
        return {};
    }
    for (const medium::Entry& entry : entries) {
        if (!IsDbName(entry.name)) {
            continue;
        }
        if (entry.kind == medium::Kind::Folder) {
            return {};
        }
        // A name whose kind the listing could not tell: a link to nowhere is no folder, but a
        // folder that cannot be read right now may well be one.
        if (entry.kind == medium::Kind::Missing) {
            int error = 0;
            const medium::Kind now = medium.Status(entry.name, &error);
            if (now == medium::Kind::Folder || (now == medium::Kind::Missing && !NotThere(error))) {
                return {};
            }
        }
    }
    return CollectionTexts::NoDb(shown);
}

} // namespace app
