// Archive headers: reading and checking them, the listing line with its
// saving factor, and the safe forms of a member's stored name.
#include "arc/arc_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "platform/dos.h"

namespace {

const char* const stowage_texts[ARC_MAX_METHOD + 1] = {
    "Unknown!", "   --   ", "   --   ", " Packed ", "Squeezed",
    "crunched", "crunched", "crunched", "Crunched", "Squashed",
};

// Reads up to `count` bytes, going on after a short read; returns the number read.
long read_up_to(int handle, uint8_t* bytes, long count) {
    long got = 0;
    while (got < count) {
        const long n = dos_read(handle, bytes + got, static_cast<size_t>(count - got));
        if (n <= 0) break;
        got += n;
    }
    return got;
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters kept in a DOS name taken from data: letters, digits and the
// punctuation DOS allows in names. Everything else, wildcards included, goes.
bool dos_name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Appends the kept characters of [from, to) to out, up to `width` of them.
int keep_chars(char* out, const char* from, const char* to, int width) {
    int n = 0;
    for (; from < to && n < width; ++from)
        if (dos_name_char(*from)) out[n++] = upper(*from);
    return n;
}

}  // namespace

const char* stowage_text(int method) {
    if (method < 1 || method > ARC_MAX_METHOD) return stowage_texts[0];
    return stowage_texts[method];
}

int read_arc_header(int handle, ArcHeader& record) {
    uint8_t lead[2];
    if (read_up_to(handle, lead, 2) < 2) return 0;
    if (lead[0] != ARC_MARKER) {
        report_error(SEV_WARN, ERR_NOT_ARCHIVE);
        return 0;
    }
    if (lead[1] > ARC_MAX_METHOD) {
        report_error(SEV_WARN, ERR_UNKNOWN_VERSION, static_cast<int>(lead[1]));
        return 0;
    }
    if (lead[1] == ARC_END) return 0;

    // name[13] packed u32 date u16 time u16 crc u16 length u32
    uint8_t fields[ARC_FIELDS_SIZE];
    if (read_up_to(handle, fields, ARC_FIELDS_SIZE) < ARC_FIELDS_SIZE) return 0;
    std::memcpy(record.name, fields, ARC_NAME_SIZE);
    record.name[ARC_NAME_MAX] = '\0';
    record.packed_size = get32(fields + 13);
    record.date = get16(fields + 17);
    record.time = get16(fields + 19);
    record.crc = get16(fields + 21);
    record.length = get32(fields + 23);
    record.method = lead[1];
    return 1;
}

int read_arc_directory(int handle, ArcHeader* records) {
    int count = 0;
    while (count < ARC_MAX_MEMBERS && read_arc_header(handle, records[count]) == 1) {
        const uint32_t skip = records[count].packed_size;
        ++count;
        if (dos_seek(handle, static_cast<int64_t>(skip), 1) < 0) break;
    }
    return count;
}

// Kept in 64 bits: with the 32-bit product of the old listing, a member above
// 21,474,836 packed bytes showed a wrapped figure. Below that size the result
// is the same as the 32-bit one.
int saving_factor(uint32_t packed, uint32_t length) {
    if (length == 0) return 100;
    const int64_t factor = 100 - static_cast<int64_t>(packed) * 100 / static_cast<int64_t>(length);
    // Only a packed size millions of times the length gets this far.
    return static_cast<int>(std::max<int64_t>(factor, std::numeric_limits<int>::min()));
}

void print_member_line(const ArcHeader& record) {
    char name[ARC_NAME_SIZE];
    member_print_name(record.name, name);
    scr_printf("%-12s  %8ld  %s  %3d%%  %8ld  %s  %04x\n", name, static_cast<long>(record.length),
               stowage_text(record.method), saving_factor(record.packed_size, record.length),
               static_cast<long>(record.packed_size), date_time_text(record.time, record.date), record.crc);
}

void member_print_name(const char* stored, char out[ARC_NAME_SIZE]) {
    int n = 0;
    for (; n < ARC_NAME_MAX && stored[n] != '\0'; ++n) {
        const unsigned char c = static_cast<unsigned char>(stored[n]);
        out[n] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    out[n] = '\0';
}

void member_dos_name(const char* stored, char out[ARC_NAME_SIZE]) {
    // Only the last path component counts: "C:", "..\" and "/etc/" go.
    const char* start = stored;
    for (const char* p = stored; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const char* end = start + std::strlen(start);
    const char* dot = nullptr;
    for (const char* p = start; p < end; ++p)
        if (*p == '.') dot = p;

    int n = keep_chars(out, start, dot != nullptr ? dot : end, 8);
    if (n == 0) {
        std::memcpy(out, "NONAME", 6);
        n = 6;
    }
    if (dot != nullptr) {
        char ext[3];
        const int e = keep_chars(ext, dot + 1, end, 3);
        if (e > 0) {
            out[n++] = '.';
            std::memcpy(out + n, ext, static_cast<size_t>(e));
            n += e;
        }
    }
    out[n] = '\0';
}
