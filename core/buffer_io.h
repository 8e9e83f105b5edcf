// Split buffer I/O: an input area at the bottom of the memory buffer that a
// byte reader refills a DOS read at a time, and an output area above it that
// data loops fill and write out a block at a time. Each client sets up its
// own two records over the one buffer; one stream of each kind at a time.
// Also the byte reader every decoder draws its raw bytes from, and the byte
// source that hands decoded bytes on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/store.h"

inline constexpr uint16_t IN_EMPTY = 0xFFFF;   // in_pos value that forces a refill

// base[0, in_limit) holds input read from in_handle. The area lies at the
// bottom of the memory buffer; a caller that reads two streams at once
// gives the second a place of its own.
struct InputArea {
    uint8_t* base;       // where the area lies
    int in_handle;       // the handle that refills read from
    uint16_t in_limit;   // bytes held after a refill; also the size of the next refill
    uint16_t in_pos;     // offset of the next byte; IN_EMPTY forces a refill
    bool read_failed;    // a refill failed: the input ended by an error, not at its end
};

// memory_buffer[out_start, out_pos) is output waiting to be written;
// out_end ends the area.
struct OutputArea {
    uint16_t out_start;
    uint16_t out_pos;
    uint16_t out_end;
};

// Where the streaming clients (unsqueeze, member extraction, the
// squeezer's second pass over a file larger than half the buffer) split the
// memory buffer: the output area is its top 32 KiB when the buffer has its
// full size, so that every full flush is one 32 KiB write at a 32 KiB
// boundary of the file, which the host's page cache takes fastest; a
// smaller buffer is split in half.
inline constexpr unsigned STREAM_OUTPUT_SIZE = 32768;

inline unsigned stream_split(unsigned size) {
    return size >= 2 * STREAM_OUTPUT_SIZE - 16 ? size - STREAM_OUTPUT_SIZE : size / 2;
}

// An empty input area of `limit` bytes over `handle`, at the bottom of the
// memory buffer.
InputArea input_area(int handle, unsigned limit);
// An empty output area from `start` to `end`.
OutputArea output_area(unsigned start, unsigned end);

// Next input byte 0..255, or -1 once a refill delivers nothing: at the end
// of the input, or when the read failed (read_failed is then set). A short
// read lowers in_limit, and nothing raises it again.
int buf_getc(InputArea& in);
// Writes out_start..out_pos with one DOS write and empties the area: 0, or
// 1 when the write failed or was short.
int buf_flush(OutputArea& out, int out_handle);
// Fills the area from `read(to, room)`, which gives at most `room` bytes,
// and writes each full area with `flush()` (0, or nonzero when the write
// failed), until a read gives less than the room left: 0 then, with the
// last bytes still in the area for the caller's own last flush, or the
// nonzero result of the flush that failed.
template <class Read, class Flush>
int buf_fill_and_flush(OutputArea& out, Read&& read, Flush&& flush) {
    for (;;) {
        const size_t room = static_cast<size_t>(out.out_end - out.out_pos);
        const size_t got = read(memory_buffer + out.out_pos, room);
        out.out_pos = static_cast<uint16_t>(out.out_pos + got);
        if (got < room) return 0;
        if (const int rc = flush(); rc != 0) return rc;
    }
}
// No bound check: the caller makes room first.
void buf_putc(OutputArea& out, int byte);
void buf_putw(OutputArea& out, int word);   // low byte first

// Eight bytes as a little-endian word: the first byte lowest, as the bit
// streams of the formats and the byte scans order them.
inline uint64_t load_le64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// ---- The byte reader ---------------------------------------------------

// The raw bytes a decoder reads: an input area, taken no further than a
// budget. An archive member's budget is its packed size, so decoding never
// reads into the next member; a whole file has no budget.
inline constexpr uint64_t READ_WHOLE_FILE = UINT64_MAX;

struct ByteReader {
    InputArea* in;
    uint64_t member_remaining;   // bytes it may still take; READ_WHOLE_FILE for a file
    bool cut_short;              // the input ended, or failed, before the budget was spent
};

inline ByteReader file_reader(InputArea& in) { return {&in, READ_WHOLE_FILE, false}; }
inline ByteReader budget_reader(InputArea& in, uint64_t budget) { return {&in, budget, false}; }

// Next raw byte 0..255, or -1 at the end: the budget is spent, the input
// ended or a read failed. After the first -1 the reader stays at its end.
int read_member_byte(ByteReader& r);
// Up to `count` bytes into `to`; fewer only at the end.
size_t reader_read(ByteReader& r, uint8_t* to, size_t count);
// A read error, not the end of the data, ended the reader.
inline bool reader_failed(const ByteReader& r) { return r.in->read_failed; }

// The bytes the input area holds that the reader may take without a
// refill: their count, with `at` pointing at the first. reader_skip takes
// `n` of them. Fast decoders look ahead through these two.
inline size_t reader_ahead(const ByteReader& r, const uint8_t*& at) {
    const InputArea& in = *r.in;
    if (in.in_pos >= in.in_limit) return 0;
    at = in.base + in.in_pos;
    const size_t held = static_cast<size_t>(in.in_limit - in.in_pos);
    return r.member_remaining < held ? static_cast<size_t>(r.member_remaining) : held;
}

inline void reader_skip(ByteReader& r, size_t n) {
    r.in->in_pos = static_cast<uint16_t>(r.in->in_pos + n);
    r.member_remaining -= n;
}

// Takes the bytes reader_ahead gives, refilling the area first when it
// holds none: their count, with `at` pointing at the first in the input
// area (valid until the next read), or 0 at the end of the reader.
size_t reader_take(ByteReader& r, const uint8_t*& at);

// ---- Byte sources ------------------------------------------------------

// A byte source hands out a stream of bytes: next(state) gives the next
// byte 0..255, or a value outside that range once the stream has ended.
// Callers stop at the first end value.
struct ByteSource {
    int (*next)(void* state);
    void* state;
};

inline int source_next(const ByteSource& source) { return source.next(source.state); }

// The raw bytes of a reader as a byte source; the reader must outlive it.
ByteSource reader_source(ByteReader& r);
// A source that has ended before its first byte.
ByteSource empty_source();
