// Packing local times into DOS time stamps and back (see dos_dates.h).
#include "platform/rules/dos_dates.h"

// Packs calendar fields by shifts and unpacks them by masks; years that the seven-bit year field
// cannot hold are clamped first.
void pack_dos_clock(const DosClock& t, uint16_t& time, uint16_t& date) {
    if (t.year < 1980) {
        time = DOS_EARLIEST_TIME;
        date = DOS_EARLIEST_DATE;
        return;
    }
    if (t.year > 2107) {
        time = uint16_t((23 << 11) | (58 << 5));
        date = uint16_t((127 << 9) | (12 << 5) | 31);   // 31 December 2107, 23:58
        return;
    }
    // Five bits hold seconds by twos: 31 packs as 15 and unpacks as 30.
    time = uint16_t((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    date = uint16_t(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

DosClock unpack_dos_clock(uint16_t time, uint16_t date) {
    return DosClock{(date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2};
}
