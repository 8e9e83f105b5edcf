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

}  // namespace

const char* stowage_text(int method) {
    if (method < 1 || method > ARC_MAX_METHOD) return stowage_texts[0];
    return stowage_texts[method];
}

int read_arc_header(int handle, ArcHeader& record) {
    uint8_t lead[2];
    if (read_up_to(handle, lead, 2) < 2) return 0;
    if (lead[0] != ARC_MARKER) {
        warn(ERR_NOT_ARCHIVE);
        return 0;
    }
    if (lead[1] > ARC_MAX_METHOD) {
        warn(ERR_UNKNOWN_VERSION, static_cast<int>(lead[1]));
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
    printable_name(record.name, name, sizeof name);
    scr_printf("%-12s  %8ld  %s  %3d%%  %8ld  %s  %04x\n", name, static_cast<long>(record.length),
               stowage_text(record.method), saving_factor(record.packed_size, record.length),
               static_cast<long>(record.packed_size), date_time_text(record.time, record.date), record.crc);
}

