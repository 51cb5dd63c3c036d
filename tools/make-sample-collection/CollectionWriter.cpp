/*
 * Turns the generated item list into files on disk: the catalogue texts first, then each item's
 * folder with its pictures and extras, then two shared folders. WriteCollection drives it, and one
 * item list feeds both the catalogue lines and the folders, so the two agree. Texts pass through
 * Joined and Cp1251FromUtf8, pictures through DrawPicture and WriteJpeg. The calling thread and
 * one helper share the item folders and meet only in an atomic index and a locked exception slot.
 * A failure leaves as an exception, and files already written stay in place.
 */
#include "CollectionWriter.h"

#include "Cp1251.h"
#include "JpegWriter.h"
#include "PictureArt.h"
#include "SampleCatalogue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sample {
namespace fs = std::filesystem;
namespace {

constexpr int Quality = 85;

// A baseline JPEG with optimised coding, as a camera's or an editor's would be.
void WriteJpeg(const fs::path& path, const QImage& picture, int quality) {
    jpeg_writer::JpegOptions options;
    options.quality = quality;
    options.optimizeCoding = true;
    jpeg_writer::WriteFile(QString::fromStdString(path.string()),
                           jpeg_writer::EncodeJpeg(picture, options));
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so an error that shows up only at the last write
    // is reported too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Puts the line end between lines and, if finalLineEnd is set, after the last one too. Lines "a"
// and "b" give "a\nb\n" with it and "a\nb" without it; an empty list gives an empty text.
std::string Joined(const TextFile& file) {
    std::string text;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        text += file.lines[i];
        if (i + 1 < file.lines.size() || file.finalLineEnd) {
            text += file.lineEnd;
        }
    }
    return text;
}

// The catalogue writes sub-paths with backslashes; on disk they are folders.
fs::path OnDisk(std::string_view folder) {
    std::string path(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::path(path);
}

// The count must be at least 1, because the first byte is overwritten after the fill. Equal seeds
// give equal bytes.
std::string NoiseBytes(std::uint32_t seed, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    bytes[0] = 'x'; // a JPEG starts with 0xFF 0xD8, so this can never pass for one
    return bytes;
}

// Works from the highest byte down: 96 in two bytes gives 0x00 0x60.
void AppendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFFu);
    }
}

// A short single-track MIDI tune, so a melody item's folder holds something that plays.
std::string Melody(std::uint32_t seed) {
    constexpr std::array<int, 5> scale = {0, 2, 4, 7, 9};
    std::string track;
    // The explicit length is needed because the event starts with a zero byte, where a plain C
    // string would end. 0x07A120 is 500000 microseconds per beat.
    track += std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7); // 120 beats a minute
    track += std::string("\x00\xC0", 2) + static_cast<char>(seed % 8);
    for (int i = 0; i < 12; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Notes lie between 60 and 60 + 9 + 12 = 81, well under the 128 that a MIDI data byte can
        // hold.
        const int note =
            60 + scale[(seed >> 16) % scale.size()] + 12 * static_cast<int>((seed >> 20) % 2);
        track += std::string("\x00\x90", 2) + static_cast<char>(note) + '\x60';
        // The note ends 0x60 = 96 ticks after it starts, which is one beat at the division written
        // in the header below.
        track += std::string("\x60\x80", 2) + static_cast<char>(note) + '\x40';
    }
    track += std::string("\x00\xFF\x2F\x00", 4);

    std::string file = "MThd";
    AppendBigEndian(file, 6, 4);
    AppendBigEndian(file, 0, 2); // one track
    AppendBigEndian(file, 1, 2);
    AppendBigEndian(file, 96, 2); // ticks per beat
    file += "MTrk";
    // The chunk length must match the track exactly, so the events are built before the header.
    AppendBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    return file + track;
}

std::string Readme(const SampleItem& item) {
    return item.name + "\n\nПапка примера для каталога. Здесь лежали бы файлы программы.\n";
}

void WriteItem(const fs::path& root, const SampleItem& item, int number) {
    if (item.folder.empty()) {
        return;
    }
    const CategoryPaths& paths = PathsOf(item.category);
    // diskFolder, when set, replaces the catalogue's folder name on disk only; the catalogue line
    // keeps item.folder.
    const fs::path folder = OnDisk(item.diskFolder.empty() ? item.folder : item.diskFolder);
    const fs::path itemDir = root / paths.previewPrefix / folder;
    fs::create_directories(itemDir);
    // Seeds differ between items while a category holds fewer than 1000: category 2, number 1
    // gives 2001.
    const auto seed = static_cast<std::uint32_t>(item.category * 1000 + number);

    // A broken preview takes precedence over any preview size the item has.
    if (item.brokenPreview) {
        WriteBytes(itemDir / paths.previewFile, NoiseBytes(seed, 2048));
    } else if (item.preview.Present()) {
        WriteJpeg(itemDir / paths.previewFile,
                  DrawPicture(item.preview.width, item.preview.height, seed, number), Quality);
    }
    if (item.full.Present()) {
        // The full picture may live under another prefix than the preview, so its folder is
        // created separately.
        const fs::path fullDir = root / paths.fullPrefix / folder;
        fs::create_directories(fullDir);
        WriteJpeg(fullDir / "foto.jpg",
                  DrawPicture(item.full.width, item.full.height, seed + 500u, number), Quality);
    }
    if (item.extra == FolderExtra::Readme) {
        WriteBytes(itemDir / "readme.txt", Readme(item));
    } else if (item.extra == FolderExtra::Melody) {
        WriteBytes(itemDir / "melody.mid", Melody(seed));
    }
}

void WriteSharedFolders(const fs::path& root) {
    const fs::path pictures = root / "Data" / "Pictures";
    fs::create_directories(pictures);
    WriteJpeg(pictures / "Закат.jpg", DrawPicture(800, 600, 90001u, 1), Quality);
    WriteJpeg(pictures / "Горы.jpg", DrawPicture(640, 480, 90002u, 2), Quality);
    WriteJpeg(pictures / "Море.jpg", DrawPicture(1024, 768, 90003u, 3), Quality);
    WriteBytes(pictures / "readme.txt", "Картинки для телефона: скопируйте их в папку «Обои».\n");

    const fs::path video = root / "Data" / "Video";
    fs::create_directories(video);
    WriteBytes(video / "readme.txt",
               "Ролики в формате 3GP смотрите в разделе «Видео». Здесь лежат их образцы.\n");
    WriteJpeg(video / "Кадр из ролика.jpg", DrawPicture(176, 144, 90004u, 4), Quality);
}

} // namespace

void WriteCollection(const fs::path& root) {
    fs::create_directories(root / "DB");
    const std::vector<SampleItem> items = SampleItems();
    for (const TextFile& file : DbFiles(items)) {
        WriteBytes(root / "DB" / file.name, Cp1251FromUtf8(Joined(file)));
    }

    std::vector<int> numbers;
    // Indexed directly by category, 1 to 19, so slot 0 stays unused. Numbering happens before the
    // threads start, which keeps it independent of their timing.
    std::array<int, 20> counts{};
    for (const SampleItem& item : items) {
        numbers.push_back(++counts[static_cast<std::size_t>(item.category)]);
    }

    // Every item writes only its own files, so two workers share the drawing and compressing;
    // the files come out the same whichever worker writes them.
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        // The atomic increment hands each index to just one worker.
        for (std::size_t i = next++; i < items.size(); i = next++) {
            try {
                WriteItem(root, items[i], numbers[i]);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                // The first exception is kept; a later one from the other worker is dropped.
                failure = failure ? failure : std::current_exception();
                // Moving the index to the end stops both workers from taking further items.
                next = items.size();
            }
        }
    };
    {
        // The helper joins when this block ends, so failure can be read afterwards without the
        // lock.
        std::jthread helper(work);
        work();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    WriteSharedFolders(root);
}

} // namespace sample
