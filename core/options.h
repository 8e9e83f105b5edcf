// The patchable option block and the terminal sequence slots. Both sit in
// initialised data, framed and laid out so that a user can patch a copy of
// the program file; the fields are read where they lie, at run time.
#pragma once

#include <cstdint>

// The pager's values as the block ships them: one line less than the 25
// rows of an 80-column screen. While the block holds them, the pager of a
// terminal takes its window's size instead.
inline constexpr uint16_t SHIPPED_LINE_WIDTH = 80;
inline constexpr uint16_t SHIPPED_SCREEN_LINES = 24;

struct OptionBlock {
    char start_marker[16];     // "Option Start-->" and a zero byte
    uint16_t line_width;       // pager: characters per line
    uint16_t screen_lines;     // pager: lines per screen
    uint8_t show_timestamps;   // entry lines with the timestamp block; 'I' flips bit 0
    uint8_t reserved;
    char end_marker[16];   // "<--Option End. " and a zero byte
};
static_assert(sizeof(OptionBlock) == 38, "the option block is patched by offset");

// volatile: every read goes to the patched bytes, never to a folded constant.
extern volatile OptionBlock option_block;

// Each slot holds its sequence, a zero byte, spaces, and a closing zero, so a
// patch may put up to slot size - 1 characters in it.
struct TerminalSlots {
    const volatile char* reverse_on[2];
    char reverse_on_ansi[11];
    char reverse_on_cpc[11];
    const volatile char* reverse_off[2];
    char reverse_off_ansi[11];
    char reverse_off_cpc[11];
    const volatile char* clear_screen[2];
    char clear_screen_ansi[11];
    char clear_screen_cpc[12];
};

extern volatile TerminalSlots terminal_slots;

// 0 = ANSI console, 1 = Concurrent PC DOS console.
extern int TerminalType;
