#pragma once

#include "Medium.h"

namespace medium {

// A collection in a folder of this machine. Every call names its file by the root's absolute path
// and closes what it opened before it returns (but for a File, which its reader closes): the
// program holds neither a working folder nor an open file on the medium between reads, so the
// user can eject a disc while the browser runs, and a medium that comes back at the same place is
// read again.
class FolderMedium : public Medium {
  public:
    // `root` is made absolute (against the working folder) once, here.
    explicit FolderMedium(const std::filesystem::path& root);

    [[nodiscard]] Kind Status(const std::string& path, int* error = nullptr) override;
    [[nodiscard]] int List(const std::string& path, std::vector<Entry>& entries) override;
    [[nodiscard]] int Open(const std::string& path, std::unique_ptr<File>& file) override;
    [[nodiscard]] int LocalFolder(const std::string& path, std::filesystem::path& folder) override;
    [[nodiscard]] std::filesystem::path Location() const override { return root_; }

  private:
    [[nodiscard]] std::filesystem::path Host(const std::string& path) const;

    std::filesystem::path root_;
};

} // namespace medium
