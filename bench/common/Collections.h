#pragma once

#include <QString>
#include <QtGlobal>
#include <map>

class Collection;

namespace bench {

// A category 1 of `items` items whose previews are 12-megapixel photographs (4000 x 3000, about
// 2.7 MB each), written into `collection`: `files` distinct photographs, every item's folder a
// relative link to one of theirs, so that decoding and reading cost what such photographs cost
// without writing hundreds of them, in the folder and on a disc that mirrors it alike.
struct Photographs {
    QString first;    // one of the photographs, for the bare decode
    qint64 bytes = 0; // of all of them
};
Photographs MakePhotographs(Collection& collection, int items, int files = 4);

// Down held from the first item of category 1 of the collection in `root`: the number of keys, at
// least `minKeys`, after which the selection rests on an item that has a preview, and that
// preview's file. 0 keys when there is none.
struct Burst {
    int keys = 0;
    QString finalPreview;
};
Burst BurstToAPreview(const QString& root, int minKeys);

// What the disc benchmarks hold Down through: the sample collection, and 12-megapixel photographs.
enum class What { Sample, Photos };
struct Browsed {
    std::map<What, QString> roots;
    std::map<What, Burst> bursts; // through each
};
// The sample collection in `sample`, and `photoItems` photographs written into `photos` (which
// must outlive the runs), each with its burst of at least `minKeys`.
Browsed MakeBrowsed(const QString& sample, Collection& photos, int photoItems, int minKeys);

} // namespace bench
