#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Makes the ISO 9660 image `image` of the folder `tree` with Debian's xorriso, as a user would
// burn a collection: Rock Ridge names, and no padding, so that the image ends with its last
// file. `options` come before the tree is read (-joliet on, -rockridge off, -local_charset ...),
// `after` after it (filters such as zisofs). Returns "" when the image was made, else what
// xorriso said.
[[nodiscard]] std::string MakeImage(const std::filesystem::path& tree,
                                    const std::filesystem::path& image,
                                    const std::vector<std::string>& options = {},
                                    const std::vector<std::string>& after = {});

} // namespace testsupport
