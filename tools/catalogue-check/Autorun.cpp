#include "Autorun.h"

#include <system_error>

namespace check {

std::optional<std::string> FindAutorun(medium::Medium& medium) {
    for (const std::string_view name : AutorunNames) {
        if (medium.Status(std::string(name)) == medium::Kind::File) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> InstalledAutorunTemplate() {
    // Found from the program's own place, so that an installed tree can be moved as a whole.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    const std::filesystem::path installed =
        (self.parent_path() / CB_AUTORUN_FROM_BINDIR).lexically_normal();
    if (!std::filesystem::is_regular_file(installed, error)) {
        return std::nullopt;
    }
    return installed;
}

} // namespace check
