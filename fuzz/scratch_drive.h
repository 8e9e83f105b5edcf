// Scratch drives for the fuzz targets, and the start of the platform and of
// each run over them. Every process (each libFuzzer worker is one) maps its
// drives to directories of its own under the temporary directory, so
// workers never meet in a file, and a target empties them before every
// run, so each run starts from the same tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace fuzz {

class ScratchDrives {
public:
    // Maps each letter of `letters` ("CD") to a fresh directory; made
    // before the platform reads the environment (a target's drives are a
    // global of its own, and the platform starts in LLVMFuzzerInitialize).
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
    const char* letters() const { return letters_; }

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

// The platform started from the environment as the program starts it, the
// file list and the memory buffer taken, and the console written into a
// string (console_test_output empties it).
inline void start_platform() {
    std::string error;
    if (platform_init(error) != 0) std::abort();
    acquire_memory(1);
    console_test_capture();
}

// Where every run starts: the drives empty, and the platform as just after
// its start, the environment read again.
inline void start_run(const ScratchDrives& drives) {
    drives.empty();
    std::string error;
    if (platform_reinit_for_tests(error) != 0) std::abort();
}

// Stops the run as a crash when any drive still holds an output being
// written under its temporary name: no way out of a command may leave one.
inline void check_no_partial_output(const ScratchDrives& drives) {
    namespace fs = std::filesystem;
    for (const char* l = drives.letters(); *l != '\0'; ++l) {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(drives.drive(*l), ignored); it != fs::end(it);
             it.increment(ignored))
            if (is_output_temp_name(it->path().filename().c_str())) __builtin_trap();
    }
}

}   // namespace fuzz
