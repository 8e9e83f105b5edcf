// Console output through one small buffer with reverse video for bytes
// with bit 7 set, key and line input, and the abort poll.
#pragma once

#include <cstdarg>
#include <cstddef>

// Keys that abandon a long operation, also used by the pager.
inline constexpr char ABORT_KEYS[] = "xX\x18\x03\x1b";
inline constexpr int KEY_ESC = 0x1B;
inline constexpr int KEY_CR = 0x0D;

// Bytes of one message collected before the operating system sees them.
inline constexpr size_t SCR_BUFFER_SIZE = 100;

// printf conversions d, ld, s, c, x and %% with widths, '-', '0' and string
// precision. Arguments: int for %d %c %x, long for %ld, const char* for %s.
[[gnu::format(printf, 1, 2)]] void scr_printf(const char* format, ...);
void scr_vprintf(const char* format, va_list args);
void scr_newline();
void scr_clear();

// Line input: the buffer holds at least READ_LINE_SIZE bytes. An empty
// text means cancelled or nothing typed.
inline constexpr int READ_LINE_SIZE = 128;
char* read_line(char* buffer);
int prompt_line(char* buffer);   // 1 when the answer is empty

int check_abort();           // 1 after an abort key was waiting
int is_abort_key(int key);   // 1 for a key of ABORT_KEYS
void print_aborted();        // "--Aborted--", as every walk ends on an abort key

// One key with echo, upper-cased when it is a letter. Extended keys come
// back as KEY_EXTENDED + scan code and echo nothing. At the end of scripted
// input the command key reads 'X' and an answer reads Esc.
int read_command_key();
int read_answer_key();
// One key without echo for pauses (the pager, the search); Esc at the end of input.
int read_pause_key();
