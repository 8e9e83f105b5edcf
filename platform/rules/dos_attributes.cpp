// The text form of the stored attribute bits, their defaults and the size
// of an entry (see dos_attributes.h).
#include "platform/rules/dos_attributes.h"

#include <cctype>
#include <cstdio>

#include "platform/ascii.h"

// Turns the stored attribute text into bits and back, and supplies default bits and a bounded
// size; the functions share no state.
int parse_dosattrib(const char* value, long length) {
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return -1;
    unsigned bits = 0;
    long i = 2;
    for (; i < length && isxdigit(static_cast<unsigned char>(value[i])); ++i)
        bits = (bits << 4) | unsigned(isdigit(static_cast<unsigned char>(value[i]))
                                          ? value[i] - '0'
                                          : (ascii_lower(static_cast<unsigned char>(value[i])) - 'a' + 10));
    // Eight digits fill the 32 bits, so a longer run has lost its top ones and is refused, as is
    // "0x" alone.
    if (i == 2 || i - 2 > 8)
        return -1;
    // Only the low byte goes back: "0x122" gives 0x22, and no accepted value can be mistaken for
    // -1.
    return int(bits & 0xFF);
}

std::string dosattrib_text(unsigned bits) {
    char text[16];
    const int n = snprintf(text, sizeof text, "0x%x", bits);
    return std::string(text, size_t(n));
}

uint8_t default_bits(const std::string& name, bool is_dir) {
    uint8_t bits = is_dir ? 0 : ATTR_ARCHIVE;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        bits |= ATTR_HIDDEN;
    return bits;
}

uint32_t clamp_size(int64_t size) {
    if (size < 0)
        return 0;
    return size > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(size);
}
