// Reading squeezed data: the header reader and the decoder, which hands the
// data on a byte at a time, a block at a time or whole into the output area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/crc16.h"
#include "core/decoder.h"
#include "core/run_length.h"
#include "squeeze/sq_format.h"

// Symbols are found by table look-up: the next USQ_LOOKUP_BITS bits of the
// stream (first bit lowest) index two tables built from the node table. The
// code table gives the byte whose code begins those bits and the code's
// length; the run table gives as many of the bytes that follow one another
// in those bits as fit (at most USQ_RUN_MAX). What the tables do not settle
// (a code longer than the index, the end symbol, a path that goes round a
// cycle of a damaged table, the last bits of the input) is left to the walk
// over the node table one bit at a time, which takes the raw bytes two at a
// time as the bits are needed: the look-ups take exactly the bytes it takes.
inline constexpr int USQ_LOOKUP_BITS = 12;
inline constexpr int USQ_LOOKUP_SIZE = 1 << USQ_LOOKUP_BITS;
inline constexpr int USQ_RUN_MAX = 3;

// A code table entry: the byte in the low 8 bits and the code's length
// above them; 0 when the table does not settle the code.
using UsqCode = uint16_t;
inline constexpr int USQ_CODE_LENGTH_SHIFT = 8;

// A run table entry: the bytes in bits 0-23, first byte lowest, their codes'
// total length in bits 24-29 and the number of bytes in bits 30-31; 0 when
// the table does not settle the first code. The length field shifted down
// is a shift count as it stands: the count lies above the 6 bits a 64-bit
// shift looks at.
using UsqRun = uint32_t;
inline constexpr int USQ_RUN_LENGTH_SHIFT = 24;
inline constexpr int USQ_RUN_COUNT_SHIFT = 30;

// Symbols the byte and block readers decode ahead.
inline constexpr int USQ_SYMBOL_BLOCK = 4096;

// The decoder of one squeezed stream, all of its state: each stream
// decoded has one of its own, which sq_read_header starts.
struct UsqDecoder {
    ByteReader* in;        // the coded data's raw bytes
    const SqNode* tree;    // node table of the SqHeader being decoded
    int node_count;        // its length; every child index read is below it
    uint16_t bit_buffer;   // pending bits of the coded stream, next bit lowest
    int bits_left;         // 0..16 pending bits
    int fill_bits;         // the top pending bits that no input byte gave
    DecodeStatus status;   // DECODE_MORE until the symbols end; then how they ended
    PendingCrc* crc;       // the caller's CRC of the bytes written, which the fast loop steps; or null
    RepeatState repeat;    // usq_read's run-length layer over the symbols
    int symbol_bits;       // mean code length so far, in 1/256 bits: where the fast loop's second place starts
    int symbol_pos;        // next of the symbols usq_read decoded ahead
    int symbol_end;
    uint8_t symbols[USQ_SYMBOL_BLOCK];
    uint8_t damaged[SQ_MAX_NODES];    // children stored beyond the table, now the end leaf: bit 0 left, bit 1 right
    UsqCode codes[USQ_LOOKUP_SIZE];   // built by sq_read_header from `tree`
    UsqRun runs[USQ_LOOKUP_SIZE];
};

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

// Reads the header from `in` and starts `d` on the data after it; `in` and
// `header` must live while the data is decoded. Any result but
// SQ_HEADER_OK leaves the decoder ended.
SqHeaderResult sq_read_header(UsqDecoder& d, ByteReader& in, SqLayout layout, SqHeader* header,
                              SqHeaderInfo* info);
// The one decode path: up to `max` symbols (bytes before the run-length
// layer) into `symbols`, by the fast loop (squeeze/unsqueeze_fast.cpp)
// where it may run, else by table look-up and the walk; fewer only when the
// data has ended, d.status then saying how: DECODE_DONE at the end symbol,
// DECODE_TRUNCATED where the input ran out before it, DECODE_CORRUPT on a
// cycle of the stored table or a child it stored beyond itself. When
// d.crc is set, the fast loop takes steps of it meanwhile.
int usq_decode_symbols(UsqDecoder& d, uint8_t* symbols, int max);
// The adapters over it for squeezed files (an archive member's symbols go
// through the member layer's repeat layer instead):
// The symbols through the run-length layer: up to `count` decoded bytes
// into `to`; fewer only when the data has ended. When d.crc is set, its
// end follows the bytes written, so that the fast loop may take them in
// (the caller folds the rest, crc16_fold).
size_t usq_read(UsqDecoder& d, uint8_t* to, size_t count);
// Next decoded byte 0..255, or a negative value once the data has ended.
int usq_getc(UsqDecoder& d);
// usq_getc as a byte source over `d`.
ByteSource usq_source(UsqDecoder& d);
// The tables for a checked node table: every child is a leaf value or an
// index below node_count.
void usq_build_tables(const SqNode* tree, int node_count, UsqCode* codes, UsqRun* runs);

enum UsqResult {
    USQ_DONE = 0,               // every byte written and the sum matched
    USQ_CHECKSUM_DIFFERS = 1,   // every byte written, but the sum differs
    USQ_WRITE_FAILED = 2,       // a flush failed
};

// The rest of the data through the output area into `out_handle`, summed
// and compared with `expected_checksum`.
UsqResult usq_decode_all(UsqDecoder& d, OutputArea& out, int out_handle, uint16_t expected_checksum);
