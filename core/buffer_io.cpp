// The shared streaming layer over the memory buffer.
#include "core/buffer_io.h"

#include <cstring>

#include "core/progress.h"
#include "platform/dos.h"

InputArea input_area(int handle, unsigned limit) {
    return {memory_buffer, handle, static_cast<uint16_t>(limit), IN_EMPTY, false};
}

OutputArea output_area(unsigned start, unsigned end) {
    return {static_cast<uint16_t>(start), static_cast<uint16_t>(start), static_cast<uint16_t>(end)};
}

int buf_getc(InputArea& in) {
    if (in.in_pos < in.in_limit) return in.base[in.in_pos++];
    const long got = dos_read(in.in_handle, in.base, in.in_limit);
    if (got <= 0) {
        if (got < 0) in.read_failed = true;
        in.in_pos = IN_EMPTY;
        return -1;
    }
    in.in_limit = static_cast<uint16_t>(got);
    in.in_pos = 0;
    // Between two refills a long job shows its progress and takes its abort keys.
    job_advance(static_cast<uint64_t>(got));
    return in.base[in.in_pos++];
}

int buf_flush(OutputArea& out, int out_handle) {
    const long pending = out.out_pos - out.out_start;
    out.out_pos = out.out_start;
    if (pending == 0) return 0;
    const long written = dos_write(out_handle, memory_buffer + out.out_start, static_cast<size_t>(pending));
    return written == pending ? 0 : 1;
}

void buf_putc(OutputArea& out, int byte) { memory_buffer[out.out_pos++] = static_cast<uint8_t>(byte); }

void buf_putw(OutputArea& out, int word) {
    buf_putc(out, word & 0xFF);
    buf_putc(out, (word >> 8) & 0xFF);
}

int read_member_byte(ByteReader& r) {
    if (r.member_remaining == 0) return -1;
    const int c = buf_getc(*r.in);
    if (c >= 0) {
        --r.member_remaining;
        return c;
    }
    // The input ended inside the budget: nothing more is read. A whole file
    // ends where its input does.
    r.cut_short = r.member_remaining != READ_WHOLE_FILE;
    r.member_remaining = 0;
    return c;
}

size_t reader_read(ByteReader& r, uint8_t* to, size_t count) {
    size_t got = 0;
    while (got < count) {
        const uint8_t* at;
        size_t n = reader_ahead(r, at);
        if (n == 0) {
            // Refills the area, or finds the end.
            const int c = read_member_byte(r);
            if (c < 0) break;
            to[got++] = static_cast<uint8_t>(c);
            continue;
        }
        if (n > count - got) n = count - got;
        std::memcpy(to + got, at, n);
        reader_skip(r, n);
        got += n;
    }
    return got;
}

size_t reader_take(ByteReader& r, const uint8_t*& at) {
    size_t n = reader_ahead(r, at);
    if (n == 0) {
        // Refills the area, or finds the end; the byte taken is the first
        // of the block.
        if (read_member_byte(r) < 0) return 0;
        const uint8_t* rest;
        const size_t more = reader_ahead(r, rest);
        at = r.in->base + r.in->in_pos - 1;
        reader_skip(r, more);
        return more + 1;
    }
    reader_skip(r, n);
    return n;
}

namespace {

int next_raw_byte(void* state) { return read_member_byte(*static_cast<ByteReader*>(state)); }

int no_byte(void*) { return -1; }

}   // namespace

ByteSource reader_source(ByteReader& r) { return {next_raw_byte, &r}; }

ByteSource empty_source() { return {no_byte, nullptr}; }
