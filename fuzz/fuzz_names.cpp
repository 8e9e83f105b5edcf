// Fuzz target: names taken from data (archive members, squeezed files).
// Whatever the bytes, the DOS name must be a plain NAME.EXT that cannot
// address another directory or drive, and the printed name must hold no
// byte that reaches the console as a control character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 255) return 0;
    const std::string stored(reinterpret_cast<const char*>(data), size);

    char plain[NAME_EXT_SIZE + 8];
    std::memset(plain, 0x5A, sizeof plain);
    plain_dos_name(stored.c_str(), plain);
    const size_t length = strnlen(plain, sizeof plain);
    if (length == 0 || length >= NAME_EXT_SIZE) __builtin_trap();
    const char* dot = std::strchr(plain, '.');
    const size_t name_part = dot == nullptr ? length : static_cast<size_t>(dot - plain);
    if (name_part == 0 || name_part > 8) __builtin_trap();
    if (dot != nullptr && (std::strlen(dot + 1) == 0 || std::strlen(dot + 1) > 3 || std::strchr(dot + 1, '.')))
        __builtin_trap();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(plain[i]);
        if (c < 0x21 || c >= 0x7F || std::strchr("\\/:*?\"<>|+=;,[]", c) != nullptr) __builtin_trap();
        if (c >= 'a' && c <= 'z') __builtin_trap();
    }

    char shown[NAME_EXT_SIZE];
    printable_name(stored.c_str(), shown, sizeof shown);
    if (std::strlen(shown) >= sizeof shown) __builtin_trap();
    for (const char* p = shown; *p != '\0'; ++p) {
        const int low = static_cast<unsigned char>(*p) & 0x7F;
        if (low < 0x20 || low == 0x7F) __builtin_trap();
    }
    return 0;
}
