/*
 * Hands the one FOLDER argument to sample::WriteCollection and turns the outcome into the exit
 * status: 0 when it returns, 1 when it throws, 2 for a bad command line.
 */
#include "CollectionWriter.h"
#include "CommandLine.h"
#include "Identity.h"

#include <exception>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view Name = "make-sample-collection";
constexpr std::string_view Usage =
    "Usage: make-sample-collection FOLDER\n"
    "Writes the sample collection that the browser is tried and tested on into FOLDER (made\n"
    "when it is not there): the DB files, the items' folders with their pictures, the Pictures\n"
    "and Video folders. Every run writes the same bytes.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help and ends.\n"
    "  -v, --version  Shows the program's name and version and ends.\n"
    "  --             Ends the options, for a FOLDER whose name starts with \"-\".\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad usage.\n";

} // namespace

int main(int argc, char** argv) {
    const toolcli::CommandLine line = toolcli::Read(argc, argv, Name, identity::Version, Usage);
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (line.arguments.size() != 1) {
        return toolcli::BadUsage(Name, "one FOLDER is needed");
    }
    // WriteCollection returns nothing, so an exception is how a failure reaches this point. Left
    // uncaught, it would terminate the program instead of giving status 1 and a line that starts
    // with the tool's name.
    try {
        sample::WriteCollection(line.arguments.front());
    } catch (const std::exception& error) {
        std::cerr << Name << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
