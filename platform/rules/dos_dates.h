// The DOS rules for time stamps, apart from any host: a local time packed
// into the 16-bit time and date of a directory entry, and back. The host
// layer turns host time stamps into local times and back (TZ honoured).
#pragma once

#include <cstdint>

// A local time by its calendar fields.
struct DosClock {
    int year;     // e.g. 1994
    int month;    // 1 to 12
    int day;      // 1 to 31
    int hour;     // 0 to 23
    int minute;   // 0 to 59
    int second;   // 0 to 59 (60 for a leap second)
};

// The earliest stamp DOS holds, 1 January 1980 00:00, as packed.
inline constexpr uint16_t DOS_EARLIEST_TIME = 0;
inline constexpr uint16_t DOS_EARLIEST_DATE = (1 << 5) | 1;

// Packs `t`: seconds rounded down to even; before 1980 it is 1 January
// 1980 00:00, after 2107 31 December 2107 23:58.
void pack_dos_clock(const DosClock& t, uint16_t& time, uint16_t& date);
// The calendar fields a packed time and date hold (not checked: a day 0
// or a month 13 comes back as it is).
DosClock unpack_dos_clock(uint16_t time, uint16_t date);
