// CRC-16/ARC, the check value in every archive member header: reflected
// polynomial 0xA001 (0x8005 bit-reversed), initial value 0, no final XOR.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr uint16_t CRC16_POLY_REFLECTED = 0xA001;
inline constexpr int CRC16_SLICES = 8;   // bytes taken per step of the table loop

// crc16_tables[0][i] is the register after eight shifts of i, XORing the
// polynomial in whenever a 1 bit drops out: one byte updates the register as
// crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF]. Table k advances a byte
// through k further zero bytes, so eight bytes can be folded in at once.
constexpr std::array<std::array<uint16_t, 256>, CRC16_SLICES> make_crc16_tables() {
    std::array<std::array<uint16_t, 256>, CRC16_SLICES> tables{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t reg = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) != 0 ? static_cast<uint16_t>((reg >> 1) ^ CRC16_POLY_REFLECTED)
                                 : static_cast<uint16_t>(reg >> 1);
        tables[0][i] = reg;
    }
    for (int k = 1; k < CRC16_SLICES; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            const uint16_t prev = tables[k - 1][i];
            tables[k][i] = static_cast<uint16_t>((prev >> 8) ^ tables[0][prev & 0xFF]);
        }
    return tables;
}

inline constexpr std::array<std::array<uint16_t, 256>, CRC16_SLICES> crc16_tables = make_crc16_tables();
inline constexpr const std::array<uint16_t, 256>& crc16_table = crc16_tables[0];

// Continues `crc` over the CRC16_SLICES bytes at `bytes`: one step of the
// table loop.
inline uint16_t crc16_step(uint16_t crc, const uint8_t* bytes) {
    const auto& t = crc16_tables;
    const unsigned x = crc ^ (bytes[0] | (bytes[1] << 8));
    return static_cast<uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^ t[3][bytes[4]] ^
                                 t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]]);
}

// A CRC taken of bytes as they are written: those from `at` to `end` have
// been written and are not yet in `crc`. A decoder whose loop waits on its
// look-ups takes steps of it meanwhile (crc16_step); the writer folds the
// rest in before the bytes go (crc16_fold).
struct PendingCrc {
    const uint8_t* at;
    const uint8_t* end;
    uint16_t crc;
};

// Continues `crc` over `count` bytes; crc16_block(0, data, n) is the CRC of
// data. Folds with carry-less multiplication where the processor has it,
// else runs the tables.
uint16_t crc16_block(uint16_t crc, const uint8_t* bytes, size_t count);
// The same with the tables alone.
uint16_t crc16_block_tables(uint16_t crc, const uint8_t* bytes, size_t count);

// Folds the pending bytes into the CRC: afterwards none are pending.
inline void crc16_fold(PendingCrc& pending) {
    pending.crc = crc16_block(pending.crc, pending.at, static_cast<size_t>(pending.end - pending.at));
    pending.at = pending.end;
}
