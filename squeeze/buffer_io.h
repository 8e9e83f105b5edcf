// Split buffer I/O: a byte reader over an input area at the bottom of the
// memory buffer and a block writer over an output area above it. One input
// and one output stream at a time; each client sets the globals up.
#pragma once

#include <cstdint>

inline constexpr uint16_t IN_EMPTY = 0xFFFF;   // in_pos value that forces a refill

extern int in_handle;
extern uint16_t in_limit;
extern uint16_t in_pos;
extern uint16_t out_start;
extern uint16_t out_pos;
extern uint16_t out_end;

int buf_getc();                  // next input byte 0..255, or -1
int buf_flush(int out_handle);   // 0, or 1 when the write failed or was short
void buf_putc(int byte);
void buf_putw(int word);
