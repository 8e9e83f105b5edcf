// The squeezed (SQ) file format: constants, the on-disk records and the
// in-memory header that the decoder works from.
#pragma once

#include <cstdint>

// A squeezed file, all words little-endian (L = name length with its NUL,
// N = node count, D = coded data bytes):
//
//   offset        size  field
//   0             2     SQ_MAGIC (bytes 76 FF)
//   2             2     checksum: sum of the source bytes modulo 65536
//   4             L     stored name, NUL-terminated
//   4+L           2     N, 1..SQ_MAX_NODES
//   6+L           4*N   nodes: left child (branch bit 0), right child (bit 1)
//   6+L+4N        D     Huffman bit stream, least significant bit first,
//                       ending with the byte that holds the end symbol's last
//                       bit; unused high bits of that byte are 0
//   6+L+4N+D      8     SqTrailer (this program writes it; others may not)
//
// A child value >= 0 is a node index; a value < 0 is a leaf holding symbol c
// stored as ~c: bytes 0..255 are FFFF..FF00 and SQ_END is FEFF. A reader
// takes any value whose high byte is FE as the end symbol and any other
// negative value as the complement of its low byte.
//
// The symbols are the source bytes after a run-length layer: SQ_REPEAT 00
// is one literal 90h; SQ_REPEAT n (n >= 1) repeats the byte before it so
// that it appears n times in all. Writers use 3 <= n <= 255 only.

inline constexpr uint16_t SQ_MAGIC = 0xFF76;
inline constexpr uint16_t SQ_TRAILER_MAGIC = 0xFF77;
inline constexpr int SQ_REPEAT = 0x90;

inline constexpr int SQ_END = 256;                // the end symbol
inline constexpr int SQ_SYMBOLS = 257;            // bytes 0..255 and SQ_END
inline constexpr int SQ_MAX_NODES = SQ_SYMBOLS;   // readers accept 1..257 nodes
inline constexpr int SQ_MAX_CODE_BITS = 16;       // longest code a squeezer writes

// Leaf values as stored: byte c is ~c; the end symbol is ~SQ_END (FEFF).
inline constexpr int16_t SQ_END_LEAF = static_cast<int16_t>(~SQ_END);
inline constexpr int SQ_END_LEAF_HIGH = 0xFE;   // high byte that marks the end symbol

// The stored name field, NUL included. Names written here are at most 12
// characters (NAME.EXT); squeezers elsewhere store longer ones. The bound
// keeps the whole header (4 + 255 + 2 + 4 * 257 bytes) inside the first
// 2,048-byte chunk that the pager reads.
inline constexpr int SQ_NAME_FIELD_MAX = 255;

#pragma pack(push, 1)
struct SqNode {
    int16_t left;    // branch bit 0
    int16_t right;   // branch bit 1
};

// Eight bytes after the coded data: the source file's DOS date and time.
struct SqTrailer {
    uint16_t magic;   // SQ_TRAILER_MAGIC
    uint16_t date;    // DOS packed date of the source file
    uint16_t time;    // DOS packed time of the source file
    uint16_t check;   // magic + date + time, modulo 65536
};
#pragma pack(pop)
static_assert(sizeof(SqNode) == 4, "a node is two words on disk");
static_assert(sizeof(SqTrailer) == 8, "the trailer is four words on disk");

inline constexpr int SQ_TRAILER_SIZE = sizeof(SqTrailer);

// The header as sq_read_header fills it. The caller owns it and keeps it
// alive while the data is decoded. Every child in `nodes` is either a leaf
// value or an index below `node_count`.
struct SqHeader {
    char name[SQ_NAME_FIELD_MAX + 1];   // exactly as stored: outside data, to be reduced before use
    int node_count;
    SqNode nodes[SQ_MAX_NODES];
};

struct SqHeaderInfo {
    const char* name;    // the header's stored name
    uint16_t checksum;   // as stored
};
