/*
 * Builds the folder tree a test runs on and gives the test the working directory inside it. Texts
 * pass through WriteDb, which encodes them, and pictures through WriteJpeg; both end in
 * WriteBytes, which resolves the path against Root(). The working directory belongs to the whole
 * process, so collections whose lives overlap must end in reverse order of their making.
 */
#include "Collection.h"

#include "Encoding.h"
#include "JpegWriter.h"

#include <QFile>

const QStringList Collection::CatalogueFiles{"dbsoft.mob", "dbjava.mob", "dbinstruktion.mob",
                                             "dbMIDI.mob", "dbArticles.mob"};

Collection::Collection() : previous_(QDir::currentPath()) {
    QDir(Root()).mkpath(QStringLiteral("DB"));
    QDir(Root()).mkpath(QStringLiteral("Data"));
    QDir::setCurrent(Root());
}

Collection::~Collection() {
    // This runs before dir_ is destroyed, so the process has left the folder by the time it is
    // removed.
    QDir::setCurrent(previous_);
}

QString Collection::Root() const {
    return QFile::decodeName(QByteArray::fromStdString(dir_.Path().native()));
}

void Collection::WriteBytes(const QString& path, const QByteArray& bytes) {
    const QString full = QDir(Root()).filePath(path);
    // Opening a file for writing does not create its parent folders.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

void Collection::WriteDb(const QString& name, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        const std::string encoded = catalogue::To1251FromUtf8(line.toStdString());
        bytes.append(encoded.data(), qsizetype(encoded.size()));
        // The last line is ended too; an empty list gives an empty file.
        bytes.append("\r\n");
    }
    WriteBytes(QStringLiteral("DB/") + name, bytes);
}

QStringList Collection::MenuLines() {
    QStringList menu;
    for (int s = 1; s <= 7; ++s) {
        menu << QStringLiteral("S%1").arg(s);
        for (int t = 1; t <= 5; ++t) {
            menu << QStringLiteral("S%1T%2").arg(s).arg(t);
        }
    }
    return menu;
}

QString Num(int i, int width) {
    return QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
}

QStringList Items(const QString& code, int count, const QString& prefix) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // All the arguments go in at once, so a "%1" inside `prefix` stays as it is. With code
        // "S1T1", prefix "A" and i = 0 the line is "S1T1@AItem 000@Af000@ADesc 000".
        lines << QStringLiteral("%1@%2Item %3@%2f%3@%2Desc %3").arg(code, prefix, Num(i));
    }
    return lines;
}

void Collection::WriteCatalogue(const QStringList& items) {
    std::vector<QStringList> files(CatalogueFiles.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items 0 and 5 both land in the first file. With fewer than five items the remaining
        // files are still written, empty.
        files[size_t(i % CatalogueFiles.size())] << items[i];
    }
    for (qsizetype f = 0; f < CatalogueFiles.size(); ++f) {
        WriteDb(CatalogueFiles[f], files[size_t(f)]);
    }
    WriteDb(QStringLiteral("Menu.mob"), MenuLines());
    WriteDb(QStringLiteral("AboutManual.mob"), {QStringLiteral("Руководства")});
    WriteDb(QStringLiteral("AboutMIDI.mob"), {QStringLiteral("О мелодиях")});
}

void Collection::WriteJpeg(const QString& path, QSize size, const QColor& color) {
    WriteBytes(path, jpeg_writer::EncodeJpegRows(size, jpeg_writer::QuarterPattern(size, color)));
}

void Collection::Remove(const QString& path) {
    QFile::remove(QDir(Root()).filePath(path));
}

void RecordingShell::OpenLocal(const std::filesystem::path& absolute) {
    log_->push_back(platform::Shell::LocalUrl(absolute));
}

void RecordingShell::OpenUrl(const QUrl& url) {
    log_->push_back(url);
}
