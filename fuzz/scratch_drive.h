// Scratch drives for the fuzz targets. Every process (each libFuzzer
// worker is one) maps its drives to directories of its own under the
// temporary directory, so workers never meet in a file, and a target
// empties them before every run, so each run starts from the same tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchDrives {
public:
    // Maps each letter of `letters` ("CD") to a fresh directory; call before
    // the platform reads the environment.
    explicit ScratchDrives(const char* letters) : letters_(letters) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        for (const char* l = letters_; *l != '\0'; ++l) {
            std::filesystem::create_directory(drive(*l));
            setenv((std::string("TOLVANE_DRIVE_") + *l).c_str(), drive(*l).c_str(), 1);
        }
    }
    ~ScratchDrives() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchDrives(const ScratchDrives&) = delete;
    ScratchDrives& operator=(const ScratchDrives&) = delete;

    // The host directory of drive `letter`.
    std::string drive(char letter) const { return root_ + "/" + static_cast<char>(letter | 0x20); }
    // A directory of the process's own beside the drives.
    const std::string& root() const { return root_; }

    // Empties every drive, whatever the last run left in it (directories
    // made read-only included).
    void empty() const {
        namespace fs = std::filesystem;
        for (const char* l = letters_; *l != '\0'; ++l) {
            std::error_code ignored;
            for (auto it = fs::recursive_directory_iterator(drive(*l), ignored); it != fs::end(it);
                 it.increment(ignored))
                if (it->is_directory(ignored) && !it->is_symlink(ignored))
                    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            for (const auto& entry : fs::directory_iterator(drive(*l), ignored)) fs::remove_all(entry.path(), ignored);
        }
    }

private:
    const char* letters_;
    std::string root_;
};

}  // namespace fuzz
