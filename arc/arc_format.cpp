// Archive headers: reading and checking them, the stowage texts and the
// saving factor.
#include "arc/arc_format.h"

#include <algorithm>
#include <cstring>

#include "arc/methods.h"
#include "core/errors.h"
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

// Reads up to `count` bytes, going on after a short read; returns the
// number read. Fewer come at the end of the file, or where a read failed,
// which sets `failed`: the bytes before it are good, the rest is unknown.
long read_up_to(int handle, uint8_t* bytes, long count, bool& failed) {
    long got = 0;
    while (got < count) {
        const long n = dos_read(handle, bytes + got, static_cast<size_t>(count - got));
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += n;
    }
    return got;
}

// Whether the two bytes at `lead` open a member, so that its 27 field
// bytes follow: the marker and a method of the method table.
bool opens_member(const uint8_t* lead) {
    return lead[AT_MARKER] == ARC_MARKER && arc_method(lead[AT_METHOD]) != nullptr;
}

// Whether a header of which `have` bytes are at `bytes` lacks bytes that
// it needs: the two of marker and method, and the fields after a member's.
bool header_cut(const uint8_t* bytes, long have) {
    return have < LEAD_SIZE || (have < ARC_HEADER_SIZE && opens_member(bytes));
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }

}   // namespace

const char* stowage_text(int method) {
    const ArcMethodRow* const row = arc_method(method);
    return row != nullptr ? row->stowage : "Unknown!";
}

namespace {

// Whether a next header starts at `offset` of an archive of `file_length`
// bytes: its marker is there, or the end of the file; -1 when the byte
// could not be read.
int header_starts_at(int handle, int64_t offset, int64_t file_length) {
    if (offset >= file_length) return offset == file_length ? 1 : 0;
    uint8_t byte = 0;
    bool failed = false;
    if (dos_seek(handle, offset, 0) < 0 || read_up_to(handle, &byte, 1, failed) != 1) return -1;
    return byte == ARC_MARKER ? 1 : 0;
}

// Whether the method 1 member whose header starts at `at` is in the old
// form: 1, or 0 where the 29-byte reading finds the next header or the
// 25-byte one does not. Where the byte after the 29-byte reading cannot be
// read, that reading stands: reading its next header fails there too and
// says so. -1 when only the byte that would show the old form cannot be
// read, so the header is not known. Moves the file position.
int old_form_at(int handle, int64_t at, uint32_t packed_size) {
    const int64_t file_length = at < 0 ? -1 : dos_seek(handle, 0, 2);
    if (file_length < 0) return 0;
    const int64_t data_end = at + static_cast<int64_t>(packed_size);
    if (header_starts_at(handle, data_end + ARC_HEADER_SIZE, file_length) != 0) return 0;
    return header_starts_at(handle, data_end + ARC_OLD_HEADER_SIZE, file_length);
}

// The header at offset `at` of the archive, of which `have` bytes are at
// `bytes`: 1 with the record filled; 0 at the end mark, on a short header
// (silently), or after message 13 (not an archive) or message 14 (a method
// without a row); -1, silently, when the byte that tells a method 1 header's
// form could not be read. A method 1 header moves the file position.
int parse_header(int handle, int64_t at, const uint8_t* bytes, long have, ArcHeader& record) {
    if (have < LEAD_SIZE) return 0;
    const uint8_t method = bytes[AT_METHOD];
    if (bytes[AT_MARKER] != ARC_MARKER) {
        warn(ERR_NOT_ARCHIVE);
        return 0;
    }
    if (method != ARC_END && arc_method(method) == nullptr) {
        warn(ERR_UNKNOWN_VERSION, static_cast<int>(method));
        return 0;
    }
    if (method == ARC_END) return 0;
    const uint32_t packed_size = get32(bytes + AT_PACKED_SIZE);
    const int form = method == ARC_STORED_OLD && have >= ARC_OLD_HEADER_SIZE ? old_form_at(handle, at, packed_size) : 0;
    if (form < 0) return -1;
    const bool old_form = form == 1;
    if (!old_form && have < ARC_HEADER_SIZE) return 0;
    std::memcpy(record.name, bytes + AT_NAME, ARC_NAME_SIZE);
    record.name[ARC_NAME_MAX] = '\0';
    record.packed_size = packed_size;
    record.date = get16(bytes + AT_DATE);
    record.time = get16(bytes + AT_TIME);
    record.crc = get16(bytes + AT_CRC);
    record.length = old_form ? packed_size : get32(bytes + AT_LENGTH);
    record.method = method;
    record.old_form = old_form ? 1 : 0;
    return 1;
}

// The archive is read in chunks of this size, each from the next header
// on: one read serves every header that lies in it.
constexpr long DIRECTORY_CHUNK = 16384;

}   // namespace

int read_arc_header(int handle, ArcHeader& record) {
    const int64_t at = dos_seek(handle, 0, 1);
    uint8_t header[ARC_HEADER_SIZE];
    bool failed = false;
    long have = read_up_to(handle, header, LEAD_SIZE, failed);
    // The rest only after a member's marker and method: an end mark is two
    // bytes alone.
    if (have == LEAD_SIZE && opens_member(header))
        have += read_up_to(handle, header + LEAD_SIZE, ARC_FIELDS_SIZE, failed);
    if (failed && header_cut(header, have)) return -1;
    const int result = parse_header(handle, at, header, have, record);
    // After the peeks that decided a method 1 header's form.
    if (result == 1 && at >= 0) dos_seek(handle, at + arc_header_size(record), 0);
    return result;
}

int read_arc_directory(int handle, ArcHeader* records, bool& read_failed) {
    read_failed = false;
    int64_t at = dos_seek(handle, 0, 1);
    if (at < 0) {
        read_failed = true;
        return 0;
    }
    uint8_t chunk[DIRECTORY_CHUNK];
    int64_t chunk_at = 0;
    long chunk_size = 0;
    bool chunk_failed = false;
    int count = 0;
    while (count < ARC_MAX_MEMBERS) {
        if (at < chunk_at || at + ARC_HEADER_SIZE > chunk_at + chunk_size) {
            chunk_at = at;
            chunk_failed = dos_seek(handle, at, 0) < 0;
            chunk_size = chunk_failed ? 0 : read_up_to(handle, chunk, DIRECTORY_CHUNK, chunk_failed);
        }
        const uint8_t* header = chunk + (at - chunk_at);
        const long have = static_cast<long>(std::min<int64_t>(ARC_HEADER_SIZE, chunk_at + chunk_size - at));
        // Headers that lie whole before a failed read are listed; the one
        // it cut, and all after it, are not known.
        if (chunk_failed && header_cut(header, have)) {
            read_failed = true;
            break;
        }
        const int result = parse_header(handle, at, header, have, records[count]);
        if (result < 0) read_failed = true;
        if (result != 1) break;
        at += arc_header_size(records[count]) + static_cast<int64_t>(records[count].packed_size);
        ++count;
    }
    // The archive stands after the last member read, as if each header had
    // been read and its data skipped.
    dos_seek(handle, at, 0);
    return count;
}

int arc_member_follows(int handle) {
    uint8_t lead[LEAD_SIZE];
    bool failed = false;
    if (read_up_to(handle, lead, LEAD_SIZE, failed) < LEAD_SIZE) return failed ? -1 : 0;
    return lead[AT_MARKER] == ARC_MARKER && lead[AT_METHOD] != ARC_END ? 1 : 0;
}

// The product is taken in 64 bits, so no packed size wraps it; up to
// 21,474,836 packed bytes the figure equals the 32-bit one. The figure
// itself needs 64 bits too: 4,000,000,000 packed bytes over 1 give
// -399,999,999,900.
int64_t saving_factor(uint32_t packed, uint32_t length) {
    if (length == 0) return 100;
    return 100 - static_cast<int64_t>(packed) * 100 / static_cast<int64_t>(length);
}
