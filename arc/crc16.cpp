// The table-driven CRC-16/ARC loop used for every extracted member.
#include "arc/crc16.h"

static_assert(crc16_table[1] == 0xC0C1 && crc16_table[255] == 0x4040, "CRC-16/ARC table");

uint16_t crc16_block(uint16_t crc, const uint8_t* bytes, size_t count) {
    const auto& t = crc16_tables;
    const uint8_t* end = bytes + count;
    // Eight bytes per step: this loop is most of what extracting a large
    // stored member costs.
    for (; end - bytes >= CRC16_SLICES; bytes += CRC16_SLICES) {
        const unsigned x = crc ^ (bytes[0] | (bytes[1] << 8));
        crc = static_cast<uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^
                                    t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]]);
    }
    for (; bytes != end; ++bytes) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF]);
    return crc;
}
