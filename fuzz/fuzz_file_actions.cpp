// Fuzz target: the file actions a user runs on a file, on the input as
// that file: 'V' and 'P' through the pager's filter, 'Q S' (the real
// squeeze file action, through sq_encode_all) and 'Q U' of what it wrote,
// which must give the input back byte for byte, and 'Q U' of the input
// itself, as a squeezed file that may be damaged. Each run starts from
// empty drives of this process's own; no run leaves a temporary file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/directory.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/pager.h"
#include "fileops/squeeze_command.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"

namespace {

constexpr size_t MAX_INPUT = 1 << 17;

const fuzz::ScratchDrives drives("CDE");

std::string printer_file() { return drives.root() + "/printer.txt"; }

void write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list entry of a file of the logged directory, as the scan gives it.
FileEntry entry_of(const char* name) {
    DosDirEntry found;
    if (dos_find_first(name, ATTR_HIDDEN | ATTR_SYSTEM, found) != DOS_OK) std::abort();
    return listed_entry(found);
}

void log(const char* spec) {
    if (log_directory(spec) != 0) std::abort();
}

// An action that ends the command (a decoder giving up, say) is allowed;
// what it leaves is checked afterwards.
template <class Action>
void run(Action action) {
    try {
        action();
    } catch (const CommandAbandoned&) {
        dos_close_all_except(-1);
    }
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TOLVANE_PRINTER", printer_file().c_str(), 1);
    setenv("TOLVANE_EMS", "off", 1);
    fuzz::start_platform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT) return 0;
    std::filesystem::remove(printer_file());
    fuzz::start_run(drives);
    write(drives.drive('C') + "/in.dat", data, size);
    write(drives.drive('C') + "/in.tqt", data, size);
    log("C:\\");

    // The pager: shown a screen at a time (a key for each screen), and printed.
    console_test_input(std::string(64, ' '));
    run([] { page_file(entry_of("IN.DAT"), 0); });
    run([] { page_file(entry_of("IN.DAT"), 1); });
    console_test_input(std::string());

    // Squeezed to D:, then restored to E: from what was written.
    run([] { squeeze_file(entry_of("IN.DAT"), "D:\\", 0); });
    const std::string d = drives.drive('D');
    if (std::filesystem::exists(d + "/in.dqt")) {
        log("D:\\");
        run([] { unsqueeze_file(entry_of("IN.DQT"), "E:\\", 0); });
        log("C:\\");
    } else if (std::filesystem::exists(d + "/in.dat")) {
        // It would not shrink: copied unchanged.
        std::filesystem::rename(d + "/in.dat", drives.drive('E') + "/in.dat");
    }
    const std::string back = read(drives.drive('E') + "/in.dat");
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();

    // The input itself as a squeezed file, damaged or not.
    std::filesystem::remove(drives.drive('E') + "/in.dat");
    run([] { unsqueeze_file(entry_of("IN.TQT"), "E:\\", 0); });
    fuzz::check_no_partial_output(drives);
    console_test_output();
    return 0;
}
