// Fuzz target: typed names and masks. parse_to_fcb always fills 11 FCB
// characters without reading past the text, reports exactly the failures
// it has, and a 7-bit name matches itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/names.h"
#include "platform/dos.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (platform_init(error) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    char fcb[11];
    int drive = -2;
    const int result = parse_to_fcb(fcb, text.c_str(), &drive);
    if (result != 0 && result != 1) __builtin_trap();
    if (drive < -1 || drive > 25) __builtin_trap();
    for (char c : fcb)
        if (c >= 'a' && c <= 'z') __builtin_trap();
    // It fails exactly for a blank name or an unmapped drive.
    const bool should_fail = fcb[0] == ' ' || (drive >= 0 && !dos_drive_valid(drive));
    if ((result == 1) != should_fail) __builtin_trap();
    // Names are compared with bit 7 cleared, so only a 7-bit name must match itself.
    bool seven_bit = true;
    for (char c : fcb) seven_bit = seven_bit && (static_cast<unsigned char>(c) & 0x80) == 0;
    if (seven_bit && wildcard_match(fcb, fcb) != 1) __builtin_trap();
    return 0;
}
