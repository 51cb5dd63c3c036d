#include "CheckReport.h"
#include "Identity.h"

#include <filesystem>
#include <iostream>
#include <optional>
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

int BadUsage(std::string_view why) {
    std::cerr << "catalogue-check: " << why << '\n' << Usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::optional<std::filesystem::path> root;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--version" || arg == "-v") {
            std::cout << "catalogue-check " << identity::Version << '\n';
            return 0;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return BadUsage("unknown option " + std::string(arg));
        } else if (root) {
            return BadUsage("more than one path given");
        } else {
            root = std::filesystem::path(arg);
        }
    }
    if (root) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*root, ec)) {
            return BadUsage("not a folder: " + root->string());
        }
    }

    const check::CheckResult result = check::RunCheck(root.value_or(std::filesystem::path{}));
    if (json) {
        check::WriteJson(std::cout, result);
    } else {
        check::WriteText(std::cout, result);
    }
    std::cout.flush();
    return result.error ? 1 : 0;
}
