// Default values of the option block and the terminal slots.
#include "core/options.h"

// clang-format off
volatile OptionBlock option_block = {
    "Option Start-->", SHIPPED_LINE_WIDTH, SHIPPED_SCREEN_LINES, 0, 0, "<--Option End. ",
};

volatile TerminalSlots terminal_slots = {
    {terminal_slots.reverse_on_ansi, terminal_slots.reverse_on_cpc},
    "\x1b[7m\0     ",
    "\x1b" "p\0       ",
    {terminal_slots.reverse_off_ansi, terminal_slots.reverse_off_cpc},
    "\x1b[0m\0     ",
    "\x1b" "q\0       ",
    {terminal_slots.clear_screen_ansi, terminal_slots.clear_screen_cpc},
    "\x1b[H\x1b[2J\0  ",
    "\x1b" "E\0        ",
};
// clang-format on

int TerminalType = 0;
