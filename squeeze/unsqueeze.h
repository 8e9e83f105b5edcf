// Reading squeezed data: the header reader, the byte decoder and the
// whole-stream decoder into the output area.
#pragma once

#include <cstdint>

#include "squeeze/buffer_io.h"
#include "squeeze/run_length.h"

struct SqHeader;
struct SqHeaderInfo;
struct SqNode;

// Symbols are found a table look-up at a time: the next USQ_LOOKUP_BITS
// bits of the stream (first bit lowest) index a table built from the node
// table, whose entry gives the byte and its code length when the code is
// that short, or the node reached after all those bits when it is longer.
// Anything else (the end symbol, a path that goes round a cycle of a
// damaged table) is left to the walk one bit at a time, as are the last
// bits of the input.
inline constexpr int USQ_LOOKUP_BITS = 12;
inline constexpr int USQ_LOOKUP_SIZE = 1 << USQ_LOOKUP_BITS;

enum UsqLookupKind : uint8_t {
    USQ_WALK = 0,     // the bit by bit walk decides
    USQ_LEAF = 1,     // `value` is the byte, `length` its code's bits
    USQ_DEEPER = 2,   // `value` is the node after USQ_LOOKUP_BITS bits
};

struct UsqLookup {
    int16_t value;
    uint8_t length;
    uint8_t kind;     // a UsqLookupKind
};

// The decoder of one squeezed stream; one decode at a time.
struct UsqDecoder {
    ByteReader* in;         // the coded data's raw bytes
    const SqNode* tree;     // node table of the SqHeader being decoded
    int node_count;         // its length; every child index read is below it
    uint16_t bit_buffer;    // pending bits of the coded stream, next bit lowest
    int bits_left;          // 0..16 pending bits
    int fill_bits;          // the top pending bits that no input byte gave
    RepeatState repeat;     // the run-length layer over the decoded symbols
    bool ended;             // the data has ended; every later call says so
    UsqLookup lookup[USQ_LOOKUP_SIZE];   // built by sq_read_header from `tree`
};

extern UsqDecoder usq;

// What sq_read_header found.
enum SqHeaderResult {
    SQ_HEADER_OK = 0,               // a usable header: the data can be decoded
    SQ_HEADER_NOT_SQUEEZED = 1,     // the first word is not SQ_MAGIC
    SQ_HEADER_TOO_MANY_NODES = 2,   // node count above SQ_MAX_NODES
    SQ_HEADER_DAMAGED = 3,          // node count 0, input ended inside the header, or no NUL within the name field
};

// Where the node table stands: a squeezed file begins with magic, checksum
// and name; an ARC method 4 member holds only the node table and the data.
enum SqLayout {
    SQ_FILE_HEADER,
    SQ_MEMBER_TREE,
};

// Reads the header from `in` and starts the decoder on the data after it;
// `in` and `header` must live while the data is decoded. Any result but
// SQ_HEADER_OK leaves the decoder ended.
SqHeaderResult sq_read_header(ByteReader& in, SqLayout layout, SqHeader* header, SqHeaderInfo* info);
// Next decoded byte 0..255, or a negative value once the data has ended.
int usq_getc();
// usq_getc as a byte source.
ByteSource usq_source();
// The table for a checked node table: every child is a leaf value or an
// index below node_count.
void usq_build_lookup(const SqNode* tree, int node_count, UsqLookup* lookup);
// Up to `max` symbols (bytes before the run-length layer) into `symbols`;
// fewer only when the data has ended. The raw bytes are taken exactly as
// the walk one bit at a time takes them, two at a time as bits are needed.
int usq_decode_symbols(uint8_t* symbols, int max);
// One symbol by that walk alone, or -1 when the data has ended.
int usq_walk_symbol();

enum UsqResult {
    USQ_DONE = 0,               // every byte written and the sum matched
    USQ_CHECKSUM_DIFFERS = 1,   // every byte written, but the sum differs
    USQ_WRITE_FAILED = 2,       // a flush failed
};

// The rest of the data through the output area into `out_handle`, summed
// and compared with `expected_checksum`.
UsqResult usq_decode_all(OutputArea& out, int out_handle, uint16_t expected_checksum);
