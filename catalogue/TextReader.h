#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Splits the bytes of a DB file into lines: LF ends a line, every CR is dropped, the last
// line counts without a line end, a final line end opens no further line, and a byte 26 at
// the start of a line ends the file. No BOM handling, no trimming, no length limit.
[[nodiscard]] std::vector<std::string> SplitLines(std::string_view bytes);

} // namespace catalogue
