// Fuzz target: DOS names for a directory of host names from the input (one
// a line, up to 64 files, in a fresh directory each run). Every listed
// file shows one DOS name no other entry shows, that name opens that file,
// the search of one name alone finds it again, the names agree with the
// rule the tests use (dos_names_for), and outputs being written (the
// temporary name pattern) are never listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"

namespace {

constexpr size_t MAX_FILES = 64;
constexpr size_t MAX_NAME = 255;

const fuzz::ScratchDrives drives("C");

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_platform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> hosts;
    std::set<std::string> seen;
    std::string name;
    for (size_t i = 0; i <= size && hosts.size() < MAX_FILES; ++i) {
        const char c = i < size ? static_cast<char>(data[i]) : '\n';
        if (c != '\n') {
            if (c == '/' || c == '\0' || name.size() == MAX_NAME) return 0;
            name += c;
            continue;
        }
        if (!name.empty() && name != "." && name != ".." && seen.insert(name).second) hosts.push_back(name);
        name.clear();
    }
    fuzz::start_run(drives);
    // Each file holds its index, so an open shows which file a name found.
    for (size_t i = 0; i < hosts.size(); ++i) std::ofstream(drives.drive('C') + "/" + hosts[i]) << i << '\n';

    std::vector<std::string> listable;
    for (const std::string& host : hosts)
        if (!is_output_temp_name(host.c_str())) listable.push_back(host);
    const std::vector<std::string> rule = dos_names_for(listable);

    std::set<std::string> shown;
    size_t listed = 0;
    DosDirEntry e;
    for (int rc = dos_fcb_search_first("???????????", ATTR_HIDDEN | ATTR_SYSTEM, e); rc == DOS_OK;
         rc = dos_fcb_search_next(e)) {
        ++listed;
        if (!shown.insert(e.name).second) __builtin_trap();   // two entries, one name
        int handle;
        if (dos_open(e.name, 0, handle) != DOS_OK) __builtin_trap();
        char text[16] = {};
        const long n = dos_read(handle, text, sizeof text - 1);
        dos_close(handle);
        if (n <= 0) __builtin_trap();
        const size_t index = std::strtoul(text, nullptr, 10);
        if (index >= hosts.size() || is_output_temp_name(hosts[index].c_str())) __builtin_trap();
        // The rule gives this file the name it was listed under.
        size_t at = 0;
        while (listable[at] != hosts[index]) ++at;
        if (rule[at] != e.name) __builtin_trap();
        DosDirEntry again;
        if (dos_find_first(e.name, ATTR_HIDDEN | ATTR_SYSTEM, again) != DOS_OK ||
            std::memcmp(again.fcb, e.fcb, sizeof e.fcb) != 0)
            __builtin_trap();
    }
    if (listed != listable.size()) __builtin_trap();
    return 0;
}
