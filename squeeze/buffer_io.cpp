// The shared streaming layer over the memory buffer.
#include "squeeze/buffer_io.h"

#include "core/store.h"
#include "platform/dos.h"

// Refills an input area and drains an output area inside memory_buffer, with the positions in
// globals that callers set before the first call.
int in_handle = -1;
uint16_t in_limit = 0;
uint16_t in_pos = IN_EMPTY;
uint16_t out_start = 0;
uint16_t out_pos = 0;
uint16_t out_end = 0;

int buf_getc() {
    if (in_pos < in_limit) return memory_buffer[in_pos++];
    const long got = dos_read(in_handle, memory_buffer, in_limit);
    if (got <= 0) {
        // IN_EMPTY is never below in_limit, so the next call tries the read again.
        in_pos = IN_EMPTY;
        return -1;
    }
    in_limit = static_cast<uint16_t>(got);
    in_pos = 0;
    return memory_buffer[in_pos++];
}

int buf_flush(int out_handle) {
    const long pending = out_pos - out_start;
    // Reset before the write, so the pending bytes are dropped even when it fails.
    out_pos = out_start;
    if (pending == 0) return 0;
    const long written = dos_write(out_handle, memory_buffer + out_start, static_cast<size_t>(pending));
    return written == pending ? 0 : 1;
}

void buf_putc(int byte) { memory_buffer[out_pos++] = static_cast<uint8_t>(byte); }

// Low byte first: 0xFF76 is stored as 76 FF.
void buf_putw(int word) {
    buf_putc(word & 0xFF);
    buf_putc((word >> 8) & 0xFF);
}
