// Fuzz target: the spec of a log (drive, directory and mask in any mix).
// Whatever is typed, the log stays on a mapped drive inside its root, the
// texts it builds are well formed, and the list it scans is in order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/directory.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"

namespace {

// A small tree of this process's own as drive C:, so nothing outside it
// is touched and no other worker's runs meet it.
const fuzz::ScratchDrives drives("C");

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = drives.drive('C');
    std::filesystem::create_directories(root + "/sub/deep");
    std::filesystem::create_directories(root + "/Long Directory Name");
    for (const char* name : {"a.txt", "b.bak", "sub/c.txt", "sub/deep/d.c"})
        std::fclose(std::fopen((root + "/" + name).c_str(), "w"));
    fuzz::start_platform();
    current_drive = dos_current_drive();
    current_dir_text = "C:\\";
    drive_mask_text = "C:*.*";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 127) return 0;
    const std::string spec(reinterpret_cast<const char*>(data), size);
    log_directory(spec.c_str());
    console_test_output();
    if (current_drive != 2) __builtin_trap();
    if (current_dir_text.compare(0, 3, "C:\\") != 0) __builtin_trap();
    if (drive_mask_text.compare(0, 2, "C:") != 0) __builtin_trap();
    if (entry_count < 0 || entry_count > MAX_ENTRIES) __builtin_trap();
    for (int i = 1; i < entry_count; ++i)
        if (store_compare_names(i - 1, i) > 0) __builtin_trap();
    // Back to the root for the next input.
    dos_change_dir("C:\\");
    current_dir_text = "C:\\";
    return 0;
}
