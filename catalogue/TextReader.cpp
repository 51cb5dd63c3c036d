#include "TextReader.h"

#include <algorithm>

namespace catalogue {

std::vector<std::string> SplitLines(std::string_view bytes) {
    constexpr char LineFeed = '\n';
    constexpr char CarriageReturn = '\r';
    constexpr char EndOfFile = '\x1A';

    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // CRs are no part of the text, so they neither open a line nor hide a Ctrl-Z behind them
        const std::size_t start = bytes.find_first_not_of(CarriageReturn, pos);
        if (start == std::string_view::npos) {
            break;
        }
        if (bytes[start] == EndOfFile) {
            break;
        }
        std::size_t end = bytes.find(LineFeed, start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view raw = bytes.substr(start, end - start);
        std::string& line = lines.emplace_back(raw);
        if (raw.find(CarriageReturn) != std::string_view::npos) {
            line.erase(std::remove(line.begin(), line.end(), CarriageReturn), line.end());
        }
        pos = end + 1;
    }
    return lines;
}

} // namespace catalogue
