#include "TextReader.h"

namespace catalogue {

std::vector<std::string> SplitLines(std::string_view bytes) {
    constexpr char LineFeed = '\n';
    constexpr char CarriageReturn = '\r';
    constexpr char EndOfFile = '\x1A';

    std::vector<std::string> lines;
    std::string current;
    bool lineOpen = false; // a byte other than CR has been seen since the last LF
    for (const char c : bytes) {
        if (c == CarriageReturn) {
            continue;
        }
        if (!lineOpen && c == EndOfFile) {
            return lines;
        }
        if (c == LineFeed) {
            lines.push_back(std::move(current));
            current.clear();
            lineOpen = false;
            continue;
        }
        current += c;
        lineOpen = true;
    }
    if (lineOpen) {
        lines.push_back(std::move(current));
    }
    return lines;
}

} // namespace catalogue
