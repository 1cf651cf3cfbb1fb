/*
 * Gives a test its own folder under the system's temporary directory, with helpers that write,
 * read and count files in it. The folder lives exactly as long as the object, so whatever uses its
 * paths must be finished before the object goes out of scope.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tessaro::testing {

// A fresh folder that is removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir() {
        std::random_device entropy;
        std::ostringstream name;
        // Two random numbers keep tests that run side by side from sharing a folder.
        name << "tessaro-test-" << std::hex << entropy() << entropy();
        path_ = std::filesystem::temp_directory_path() / name.str();
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken rights away from the folder, and deleting its entries needs them
        // back.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream closes at the end of this statement, so the bytes can be read back
        // once Write returns.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Names of the entries in the folder, to spot left-over temporary files.
    std::size_t EntryCount() const {
        std::size_t count = 0;
        // A subfolder counts as one entry; what it holds is not counted.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) {
            ++count;
        }
        return count;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace tessaro::testing
