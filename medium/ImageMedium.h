#pragma once

#include "Extraction.h"
#include "ImageIndex.h"
#include "Medium.h"

#include <mutex>
#include <sys/stat.h>

namespace medium {

// A collection inside a disc image file (ISO 9660 with Rock Ridge or Joliet names), read without
// root, mounting or unpacking. Opening reads the image's directories once into an index; every
// later Status and List is answered from it, and a file is read at its place in the image, as
// fast as a file in a folder. Between reads nothing is held open: each File opens the image
// file for as long as it lives, so the disc or stick that holds the image can go, and an image
// that comes back at the same place is read again. A replaced image (another file, changed) is
// refused with ESTALE, a vanished one with ENOTCONN, as its index no longer tells what it holds.
//
// Names are the image's bytes: Rock Ridge names as they are (UTF-8, or a legacy code page such as
// Windows-1251 or CP866, which the lookup above matches), Joliet names as UTF-8, plain ISO 9660
// names as recorded (upper case, without ";1"). Symbolic links lead only within the image: an
// absolute target starts at the image's root, and ".." stops there.
//
// Files stored compressed (zisofs, a Linux-only extension that no disc published for Windows
// has) are listed with their size, but Open refuses them with ENOTSUP: their bytes do not lie in
// the image as they are, and libarchive's unpacking of them trusts sizes a damaged image can set
// to gigabytes.
//
// The index is read-only once made, so any number of threads may ask at once; the extraction
// for LocalFolder is serialised by a mutex of its own.
class ImageMedium : public Medium {
  public:
    ~ImageMedium() override = default;

    [[nodiscard]] Kind Status(const std::string& path, int* error = nullptr) override;
    [[nodiscard]] int List(const std::string& path, std::vector<Entry>& entries) override;
    [[nodiscard]] int Open(const std::string& path, std::unique_ptr<File>& file) override;
    // The folder copied out of the image into the user's cache (see Extraction): its files and
    // subfolders; a symbolic link to a file as a copy of that file, links to folders and
    // compressed files left out.
    [[nodiscard]] int LocalFolder(const std::string& path, std::filesystem::path& folder) override;
    [[nodiscard]] std::filesystem::path Location() const override { return image_; }

    // The most LocalFolder copies out of this image in all (Extraction::DefaultLimit).
    void SetExtractionLimit(std::int64_t bytes);

  private:
    friend int OpenImage(const std::filesystem::path& image, std::unique_ptr<ImageMedium>& medium,
                         ImageRefusal& refusal);
    ImageMedium(std::filesystem::path image, ImageIndex index, const struct stat& identity);

    [[nodiscard]] Kind KindOf(std::uint32_t entry) const;
    [[nodiscard]] int OpenEntry(std::uint32_t entry, std::unique_ptr<File>& file) const;
    void PlanCopy(std::uint32_t folder, std::vector<Extraction::Item>& items) const;

    std::filesystem::path image_;
    ImageIndex index_;
    // What tells the image read from another file at its place.
    dev_t device_;
    ino_t inode_;
    off_t size_;
    timespec modified_;

    std::mutex extractionMutex_;
    Extraction extraction_;
};

// Opens the disc image `image`: reads its index. Returns 0 with `medium`, or the errno with
// `refusal` saying why:
//  the system's errno when the file cannot be opened (CannotOpen) or read (CannotRead), EISDIR for
//  a folder (NotAFile);
//  EMEDIUMTYPE for a file that is no ISO 9660 image (NotAFile, NotIso9660, UdfOnly);
//  EIO for an image cut short (CutShort) or damaged (Damaged, with libarchive's words).
// Nothing is written anywhere, whatever the image holds. An image opened removes the extractions
// that killed programs left in the cache (RemoveStaleExtractions), so that they do not wait there
// until the next folder is copied.
[[nodiscard]] int OpenImage(const std::filesystem::path& image,
                            std::unique_ptr<ImageMedium>& medium, ImageRefusal& refusal);

} // namespace medium
