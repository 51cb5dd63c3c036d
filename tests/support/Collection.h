#pragma once

#include "Shell.h"
#include "TempDir.h"

#include <QColor>
#include <QDir>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <vector>

// A small collection in a temporary folder, made the working directory while it lives, as the
// browser expects to be started in the collection's root.
class Collection {
  public:
    Collection();
    ~Collection();
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // Texts are given in UTF-8 and written in Windows-1251.
    void WriteDb(const QString& name, const QStringList& lines);
    // The eight DB files: the menu of 40 numbered captions ("S1", "S1T1" ...), the two about
    // texts and `items` as catalogue lines spread over the five catalogue files in turn.
    void WriteCatalogue(const QStringList& items);
    // `color` with a white top-left quarter (jpeg_writer::QuarterPattern).
    void WriteJpeg(const QString& path, QSize size, const QColor& color = Qt::darkCyan);
    void WriteBytes(const QString& path, const QByteArray& bytes);
    void Remove(const QString& path);
    [[nodiscard]] QString Root() const;

    static QStringList MenuLines();
    static const QStringList CatalogueFiles;

  private:
    testsupport::TempDir dir_;
    QString previous_;
};

// An item's number as its name, folder and description carry it: "000", "001" ... (or as wide
// as `width` asks, for collections of a thousand items or more).
QString Num(int i, int width = 3);
// `count` catalogue lines of the category with `code`: names "Item 000" ..., folders "f000" ...,
// descriptions "Desc 000" ..., each led by `prefix` when one is given.
QStringList Items(const QString& code, int count, const QString& prefix = QString());

// Records the shell requests instead of handing them to the desktop.
class RecordingShell : public platform::Shell {
  public:
    explicit RecordingShell(std::vector<QUrl>* log) : log_(log) {}

  protected:
    void OpenLocal(const std::filesystem::path& absolute) override;
    void OpenUrl(const QUrl& url) override;

  private:
    std::vector<QUrl>* log_;
};
