#include "CheckReport.h"
#include "CommandLine.h"
#include "Identity.h"

#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>

namespace {

// In the form of the browser's own --help.
constexpr std::string_view Usage =
    "Usage: catalogue-check [options] [COLLECTION]\n"
    "Loads the catalogue of a collection as the browser does and lists the load error\n"
    "if any, DB files saved in UTF-8, its menu, about texts, categories, lines that\n"
    "yield no item, folded equal lines, lines with missing fields, missing item\n"
    "folders and pictures, previews that are no readable JPEG, whether the\n"
    "collection's root offers the browser when its disc is inserted (autorun.sh).\n"
    "Writes no file.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help and ends.\n"
    "  -v, --version  Shows the program's name and version and ends.\n"
    "  --json         Writes the report as JSON, for scripts.\n"
    "\n"
    "Arguments:\n"
    "  COLLECTION     The collection's root folder. Without it, the working folder is\n"
    "                 the collection.\n"
    "\n"
    "Exit status: 0 loaded, 1 load error, 2 bad usage.\n";

constexpr std::string_view Name = "catalogue-check";

} // namespace

int main(int argc, char** argv) {
    const toolcli::CommandLine line =
        toolcli::Read(argc, argv, Name, identity::Version, Usage, {"--json"});
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (line.arguments.size() > 1) {
        return toolcli::BadUsage(Name, "more than one path given");
    }
    const std::filesystem::path root = line.arguments.empty()
                                           ? std::filesystem::path{}
                                           : std::filesystem::path(line.arguments.front());
    std::error_code ec;
    if (!root.empty() && !std::filesystem::is_directory(root, ec)) {
        return toolcli::BadUsage(Name, "not a folder: " + root.string());
    }

    const check::CheckResult result = check::RunCheck(root);
    if (line.Has("--json")) {
        check::WriteJson(std::cout, result);
    } else {
        check::WriteText(std::cout, result);
    }
    std::cout.flush();
    return result.error ? 1 : 0;
}
