// Fuzz target: the name index against a plain model of its directory, as
// the unit test drives it (tests/unit/name_index_model.h), with every
// choice taken from the input: the first byte picks the way the index
// learns of changes, whether the directory is a drive's root and whether
// one name is renamed back and forth a thousand times; each byte after
// that is one choice of a step (a step, its names, its kinds) until the
// input ends. Any step after which the program shows the directory
// otherwise than the naming rules give stops the run as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"
#include "tests/unit/name_index_model.h"

namespace {

constexpr size_t MAX_INPUT = 1024;

const fuzz::ScratchDrives drives("CD");

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_platform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > MAX_INPUT) return 0;
    using name_index_model::NOTICE_MODES;
    const unsigned modes = sizeof NOTICE_MODES / sizeof NOTICE_MODES[0];
    const name_index_model::NoticeMode& mode = NOTICE_MODES[(data[0] & 0x0F) % modes];
    fuzz::start_run(drives);
    const std::string outside = drives.root() + "/outside";
    std::error_code ignored;
    std::filesystem::remove_all(outside, ignored);
    name_index_model::Model model(drives.drive('C'), drives.drive('D'), outside, mode, (data[0] & 0x10) != 0,
                                  (data[0] & 0x20) != 0);
    size_t at = 1;
    bool ended = false;
    const name_index_model::Pick pick = [&](unsigned n) {
        if (at >= size) {
            ended = true;
            return 0u;
        }
        return unsigned(data[at++]) % n;
    };
    std::string problem = model.start();
    while (problem.empty() && !ended) problem = model.step(pick);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s after \"%s\"\n", mode.what, problem.c_str(), model.what().c_str());
        __builtin_trap();
    }
    // The indexes and aliases of the run go with it, so that a run gives
    // back what it took and is not run a second time to look for a leak.
    fuzz::start_run(drives);
    return 0;
}
