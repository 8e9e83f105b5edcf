// The ARC archive format: member headers, method numbers, the header
// reader, the stowage texts (of the method table) and the saving factor.
#pragma once

#include <cstdint>

// An archive is a run of members, each a 29-byte header and its packed data,
// closed by the end mark 1Ah 00h. Header on disk, little-endian:
//   0  marker 1Ah            1  method (0 = end mark)
//   2  name[13], NUL-terminated NAME.EXT
//  15  packed size u32      19  DOS date u16     21  DOS time u16
//  23  CRC-16 u16           25  unpacked length u32
// The oldest archivers wrote stored members of method 1 under a 25-byte
// header, the same without the length field: the length is the packed
// size. A method 1 header is read in that old form only where the 29-byte
// reading finds no next header (its marker, or the end of the file) after
// the member's data and the 25-byte reading does.
inline constexpr uint8_t ARC_MARKER = 0x1A;
inline constexpr int ARC_HEADER_SIZE = 29;
inline constexpr int ARC_OLD_HEADER_SIZE = 25;
inline constexpr int ARC_FIELDS_SIZE = 27;   // the bytes after marker and method
inline constexpr int ARC_NAME_SIZE = 13;
inline constexpr int ARC_NAME_MAX = 12;       // a name field without NUL is cut here
inline constexpr int ARC_MAX_MEMBERS = 128;   // members read from one archive

enum ArcMethod {
    ARC_END = 0,
    ARC_STORED_OLD = 1,
    ARC_STORED = 2,
    ARC_PACKED = 3,         // 90h repeat expansion
    ARC_SQUEEZED = 4,       // Huffman, then repeat expansion
    ARC_CRUNCHED_OLD = 5,   // 12-bit hashed LZW, old hash
    ARC_CRUNCHED_RLE = 6,   // the same, then repeat expansion
    ARC_CRUNCHED_NEW = 7,   // 12-bit hashed LZW, new hash, then repeat expansion
    ARC_CRUNCHED = 8,       // 9-12 bit LZW with clear code, then repeat expansion
    ARC_SQUASHED = 9,       // 9-13 bit LZW with clear code
};

// The listing's record of one header: the 27 field bytes in file order, then
// the method and the form of the header; 128 of them fill a 3712-byte block.
#pragma pack(push, 1)
struct ArcHeader {
    char name[ARC_NAME_SIZE];   // always NUL-terminated after read_arc_header
    uint32_t packed_size;
    uint16_t date;
    uint16_t time;
    uint16_t crc;
    uint32_t length;   // in the old form, the packed size
    uint8_t method;
    uint8_t old_form;   // 1: a method 1 member under the 25-byte header
};
#pragma pack(pop)
static_assert(sizeof(ArcHeader) == 29, "the listing block holds 128 records of 29 bytes");

// Where the member's data starts, counted from its header's marker.
inline int arc_header_size(const ArcHeader& record) {
    return record.old_form != 0 ? ARC_OLD_HEADER_SIZE : ARC_HEADER_SIZE;
}

// Eight characters for the listing's stowage column, from the method table
// (arc/methods.h); "Unknown!" for a method it has no row of.
const char* stowage_text(int method);

// 1 when a member header was read into `record`, the archive then standing
// at the member's data; 0 at the end mark, on a header cut short by the end
// of the file (silently), or after message 13 (not an archive) or message
// 14 (a method without a row of the method table); -1, silently, when a
// read failed before the header was known whole (for method 1, with the
// byte that tells its form).
int read_arc_header(int handle, ArcHeader& record);
// Reads consecutive headers, skipping each member's data; returns 0..128.
// A read that fails is not the end of the archive: `read_failed` is then
// set, silently, and the headers read whole before it are returned.
int read_arc_directory(int handle, ArcHeader* records, bool& read_failed);
// Once read_arc_directory has read its 128 headers: 1 when another member's
// header starts where it stopped (the marker and a method other than the
// end mark), so the archive holds more than the list can show; 0 when
// none does; -1 when it could not be read. Reports nothing.
int arc_member_follows(int handle);

// 100 - packed * 100 / length, truncated; 100 when length is 0. A packed
// size above the length gives a figure below 0, which widens the SF column
// as far as it needs (-9900 for 1000 packed bytes over 10).
int64_t saving_factor(uint32_t packed, uint32_t length);
