/*
 * Builds the collections the benchmarks browse and finds how many Down keys lead to an item with a
 * preview. The photographs have to be on disc before their burst is looked for, because the search
 * loads the catalogue and tests for the files.
 */
#include "Collections.h"

#include "Catalogue.h"
#include "CategoryTable.h"
#include "Collection.h"
#include "FileLookup.h"
#include "JpegWriter.h"

#include <QDir>
#include <QFile>

namespace bench {

Photographs MakePhotographs(Collection& collection, int items, int files) {
    constexpr QSize Photo(4000, 3000);
    constexpr int Grain = 14;                                     // a photograph's fine detail
    collection.WriteCatalogue(Items(QStringLiteral("1"), items)); // folders f000, f001 ...
    jpeg_writer::JpegOptions options;
    options.quality = 86;
    Photographs made;
    for (int p = 0; p < files; ++p) {
        // A different grain for each file keeps the photographs distinct: 14, 15, 16 and 17 for
        // four files.
        const QByteArray jpeg =
            jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(Photo, Grain + p), options);
        collection.WriteBytes(QStringLiteral("Photos/p%1/pic1.jpg").arg(p), jpeg);
        made.bytes += jpeg.size();
    }
    const QDir root(collection.Root());
    made.first = root.filePath(QStringLiteral("Photos/p0/pic1.jpg"));
    root.mkpath(QStringLiteral("Data/Java/Data"));
    for (int i = 0; i < items; ++i) {
        // Three levels up from Data/Java/Data is the root. Items take the photographs in turn:
        // with four files, item folder 5 links to p1. `files` must be at least 1 when there are
        // items.
        QFile::link(QStringLiteral("../../../Photos/p%1").arg(i % files),
                    root.filePath(QStringLiteral("Data/Java/Data/f") + Num(i)));
    }
    return made;
}

Burst BurstToAPreview(const QString& root, int minKeys) {
    const std::filesystem::path base = root.toStdString();
    catalogue::Catalogue catalogue;
    catalogue::LoadCatalogue(catalogue, base);
    const catalogue::CategoryList& items = catalogue.Category(1);
    // Items count from 1 and the selection starts on the first, so item n takes n - 1 keys: with
    // `minKeys` 30 the search starts at item 31.
    for (int item = minKeys + 1; item <= items.ItemCount; ++item) {
        if (const auto file =
                catalogue::FindFile(catalogue::PreviewPath(1, items.Folder(item)), base)) {
            return {item - 1, QString::fromStdString(file->string())};
        }
    }
    return {};
}

Browsed MakeBrowsed(const QString& sample, Collection& photos, int photoItems, int minKeys) {
    Browsed browsed;
    browsed.roots[What::Sample] = sample;
    MakePhotographs(photos, photoItems);
    browsed.roots[What::Photos] = photos.Root();
    for (const What what : {What::Sample, What::Photos}) {
        browsed.bursts[what] = BurstToAPreview(browsed.roots.at(what), minKeys);
    }
    return browsed;
}

} // namespace bench
