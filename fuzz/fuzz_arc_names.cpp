// Fuzz target: stored member names. Whatever the 13 bytes of a name field
// hold, the DOS name must be a plain NAME.EXT that cannot address another
// directory or drive, and the printed name must hold no control bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "arc/arc_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char stored[ARC_NAME_SIZE + 1] = {};
    std::memcpy(stored, data, size < ARC_NAME_SIZE ? size : ARC_NAME_SIZE);

    char dos[ARC_NAME_SIZE];
    member_dos_name(stored, dos);
    const size_t length = std::strlen(dos);
    if (length == 0 || length > 12) std::abort();
    const char* dot = std::strchr(dos, '.');
    const size_t base = dot != nullptr ? static_cast<size_t>(dot - dos) : length;
    if (base == 0 || base > 8) std::abort();
    if (dot != nullptr && (std::strchr(dot + 1, '.') != nullptr || length - base - 1 == 0 || length - base - 1 > 3)) std::abort();
    for (const char* p = dos; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\\/:*?\"<>|+=;,[] ", c) != nullptr) std::abort();
        if (c >= 'a' && c <= 'z') std::abort();
    }

    char shown[ARC_NAME_SIZE];
    member_print_name(stored, shown);
    if (std::strlen(shown) > ARC_NAME_MAX) std::abort();
    for (const char* p = shown; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) std::abort();
    return 0;
}
