/*
 * Checks one collection and prints what it found. The command line yields at most one path; a
 * folder becomes a FolderMedium and a file an ImageMedium, and from there on the code sees only
 * the common Medium interface. RunCheck does all the checking and returns a plain result, which
 * one of the two writers prints to standard output. Messages about an image that cannot be opened
 * go to standard error, so they never mix with a JSON report.
 */
#include "CheckReport.h"
#include "CollectionCheck.h"
#include "CommandLine.h"
#include "FolderMedium.h"
#include "Identity.h"
#include "ImageMedium.h"

#include <QString>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// In the form of the browser's own --help.
constexpr std::string_view Usage =
    "Usage: catalogue-check [options] [COLLECTION]\n"
    "Loads the catalogue of a collection, in a folder or in a disc image, as the browser\n"
    "does and lists the load error if any, DB files saved in UTF-8, its menu, about\n"
    "texts, categories, lines that yield no item, folded equal lines, lines with\n"
    "missing fields, missing item folders and pictures, previews that are no readable\n"
    "JPEG, names that are not UTF-8, whether the collection's root offers the browser\n"
    "when its disc is inserted (autorun.sh). In a disc image, which cannot be changed,\n"
    "it says what to put right in the folder the image is made from. Writes no file.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help and ends.\n"
    "  -v, --version  Shows the program's name and version and ends.\n"
    "  --json         Writes the report as JSON, for scripts.\n"
    "\n"
    "Arguments:\n"
    "  COLLECTION     The collection's root folder, or a disc image file (ISO 9660)\n"
    "                 that holds the collection at its root. Without it, the working\n"
    "                 folder is the collection.\n"
    "\n"
    "Exit status: 0 loaded, 1 load error or a disc image that cannot be read, 2 bad\n"
    "usage.\n";

constexpr std::string_view Name = "catalogue-check";

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const toolcli::CommandLine line =
        toolcli::Read(argc, argv, Name, identity::Version, Usage, {"--json"});
    // A negative status means go on; zero or more means the run is already over, and the number is
    // the exit code.
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (line.arguments.size() > 1) {
        return toolcli::BadUsage(Name, "more than one path given");
    }
    const fs::path root =
        line.arguments.empty() ? fs::path(".") : fs::path(line.arguments.front());

    // A folder as the browser reads it, anything else as a disc image; the image's reading says
    // what keeps a file from being one.
    std::unique_ptr<medium::Medium> medium;
    check::MediumKind kind = check::MediumKind::Folder;
    std::error_code ec;
    // The overload with an error code does not throw. Links are followed, so a link to a folder
    // counts as a folder. A path that exists but cannot be examined is not reported as missing; it
    // goes on to the image branch, whose refusal explains it.
    const fs::file_status status = fs::status(root, ec);
    if (fs::is_directory(status)) {
        medium = std::make_unique<medium::FolderMedium>(root);
    } else if (status.type() == fs::file_type::not_found) {
        return toolcli::BadUsage(Name, "no such folder or disc image: " + root.string());
    } else {
        std::unique_ptr<medium::ImageMedium> image;
        medium::ImageRefusal refusal;
        if (medium::OpenImage(root, image, refusal) != 0) {
            std::cerr << Name << ": "
                      << app::ImageRefusalText(refusal, QString::fromLocal8Bit(root.string()))
                             .toLocal8Bit()
                             .constData()
                      << '\n';
            return 1;
        }
        // Ownership moves to the common pointer only once the image has opened, so RunCheck below
        // never gets a null medium.
        medium = std::move(image);
        kind = check::MediumKind::Image;
    }

    const check::CheckResult result = check::RunCheck(*medium, kind);
    if (line.Has("--json")) {
        check::WriteJson(std::cout, result);
    } else {
        check::WriteText(std::cout, result);
    }
    std::cout.flush();
    // Only a load error makes the status 1. Missing pictures, short lines and the other findings
    // leave it 0.
    return result.error ? 1 : 0;
}
