// Archive headers: reading and checking them, the stowage texts, the
// listing line with its saving factor, and the list entry of a member.
#include "arc/arc_format.h"

#include <algorithm>
#include <cstring>

#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/store.h"
#include "platform/dos.h"

namespace {

// Field offsets in the 29-byte member header.
constexpr int AT_MARKER = 0;
constexpr int AT_METHOD = 1;
constexpr int AT_NAME = 2;
constexpr int AT_PACKED_SIZE = 15;
constexpr int AT_DATE = 19;
constexpr int AT_TIME = 21;
constexpr int AT_CRC = 23;
constexpr int AT_LENGTH = 25;
// Marker and method come first: the end mark is those two bytes alone.
constexpr int LEAD_SIZE = AT_NAME;
static_assert(LEAD_SIZE + ARC_FIELDS_SIZE == ARC_HEADER_SIZE);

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
    uint8_t header[ARC_HEADER_SIZE];
    if (read_up_to(handle, header, LEAD_SIZE) < LEAD_SIZE) return 0;
    const uint8_t method = header[AT_METHOD];
    if (header[AT_MARKER] != ARC_MARKER) {
        warn(ERR_NOT_ARCHIVE);
        return 0;
    }
    if (method > ARC_MAX_METHOD) {
        warn(ERR_UNKNOWN_VERSION, static_cast<int>(method));
        return 0;
    }
    if (method == ARC_END) return 0;

    if (read_up_to(handle, header + LEAD_SIZE, ARC_FIELDS_SIZE) < ARC_FIELDS_SIZE) return 0;
    std::memcpy(record.name, header + AT_NAME, ARC_NAME_SIZE);
    record.name[ARC_NAME_MAX] = '\0';
    record.packed_size = get32(header + AT_PACKED_SIZE);
    record.date = get16(header + AT_DATE);
    record.time = get16(header + AT_TIME);
    record.crc = get16(header + AT_CRC);
    record.length = get32(header + AT_LENGTH);
    record.method = method;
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

int arc_member_follows(int handle) {
    uint8_t lead[LEAD_SIZE];
    if (read_up_to(handle, lead, LEAD_SIZE) < LEAD_SIZE) return 0;
    return lead[AT_MARKER] == ARC_MARKER && lead[AT_METHOD] != ARC_END ? 1 : 0;
}

// The product is taken in 64 bits, so no packed size wraps it; up to
// 21,474,836 packed bytes the figure equals the 32-bit one.
int saving_factor(uint32_t packed, uint32_t length) {
    if (length == 0) return 100;
    const int64_t factor = 100 - static_cast<int64_t>(packed) * 100 / static_cast<int64_t>(length);
    return static_cast<int>(std::max<int64_t>(factor, ARC_SHOWN_SF_MIN));
}

void print_member_line(const ArcHeader& record) {
    char name[ARC_NAME_SIZE];
    printable_name(record.name, name, sizeof name);
    scr_printf("%-12s  %8ld  %s  %3d%%  %8ld  %s  %04x\n", name, static_cast<long>(record.length),
               stowage_text(record.method), saving_factor(record.packed_size, record.length),
               static_cast<long>(record.packed_size), date_time_text({.time = record.time, .date = record.date}), record.crc);
}

FileEntry member_entry(const ArcHeader& record, uint32_t& archive_offset) {
    FileEntry entry{};
    char name[ARC_NAME_SIZE];
    plain_dos_name(record.name, name);
    parse_to_fcb(entry.name, name);
    entry.size = record.length;
    entry.time = record.time;
    entry.date = record.date;
    entry.method = record.method;
    entry.packed_size = record.packed_size;
    archive_offset += ARC_HEADER_SIZE;
    entry.data_offset = archive_offset;
    archive_offset += record.packed_size;
    entry.crc = record.crc;
    return entry;
}
