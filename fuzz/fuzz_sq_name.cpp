// Fuzz target: any stored name reduces to a plain DOS file name that can
// only address a file inside the destination directory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

// Passes the input to sq_plain_name as a C string, so a zero byte in it ends the name early, and
// traps when the result breaks the 8.3 form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > SQ_NAME_FIELD_MAX) return 0;
    const std::string stored(reinterpret_cast<const char*>(data), size);
    char plain[SQ_PLAIN_NAME_SIZE + 8];
    // The fill holds no zero byte, so if no terminator is written strnlen returns the whole array
    // size and the length check traps.
    std::memset(plain, 0x5A, sizeof plain);
    sq_plain_name(stored.c_str(), plain);
    const size_t length = strnlen(plain, sizeof plain);
    if (length == 0 || length >= SQ_PLAIN_NAME_SIZE) __builtin_trap();
    const char* dot = std::strchr(plain, '.');
    // Without a dot the whole name must fit in 8 characters; ".TXT" gives 0 here and traps.
    const size_t name_part = dot == nullptr ? length : static_cast<size_t>(dot - plain);
    if (name_part == 0 || name_part > 8) __builtin_trap();
    if (dot != nullptr && (std::strlen(dot + 1) == 0 || std::strlen(dot + 1) > 3 || std::strchr(dot + 1, '.'))) __builtin_trap();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(plain[i]);
        // strchr would also match the terminator of its list, but c is never zero below length.
        if (c < 0x21 || c >= 0x7F || std::strchr("\\/:*?\"<>|+=;,[]", c) != nullptr) __builtin_trap();
        if (c >= 'a' && c <= 'z') __builtin_trap();
    }
    return 0;
}
