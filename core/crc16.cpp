// CRC-16/ARC over a block: eight bytes per table step anywhere, and where
// the processor multiplies without carries (x86 PCLMULQDQ), 64 bytes per
// step by folding.
#include "core/crc16.h"

#include <cstring>

#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
// The compiler's intrinsics, whatever the host.
#include <immintrin.h>
#define CRC16_CAN_FOLD 1
#endif

static_assert(crc16_table[1] == 0xC0C1 && crc16_table[255] == 0x4040, "CRC-16/ARC table");

uint16_t crc16_block_tables(uint16_t crc, const uint8_t* bytes, size_t count) {
    const uint8_t* end = bytes + count;
    for (; end - bytes >= CRC16_SLICES; bytes += CRC16_SLICES) crc = crc16_step(crc, bytes);
    for (; bytes != end; ++bytes) crc = static_cast<uint16_t>((crc >> 8) ^ crc16_table[(crc ^ *bytes) & 0xFF]);
    return crc;
}

#ifdef CRC16_CAN_FOLD

namespace {

// Folding. With initial value 0 the CRC of a message M is M(x) * x^16 mod
// P(x), P = x^16 + x^15 + x^2 + 1, the first bit of the stream (bit 0 of
// the first byte) being the highest power. Only M mod P counts, so the
// message can be folded 16 bytes at a time into a 128-bit remainder R that
// is congruent to it: R * x^D, with R's two halves H (the higher powers)
// and L, is H * x^(64+D) + L * x^D, and each product of a half with
// x^n mod P (16 bits) fits in 128 bits again. The CRC of the 16 bytes of the
// last R, by the tables, is the CRC of M.
//
// Loaded little-endian, bit i of a 128-bit register is the power 127 - i
// of its 16 bytes. A carry-less product of two such 64-bit halves lands one
// power low (bit m is the power 126 - m), so each constant is x^(n - 1).
constexpr uint32_t POLY = 0x18005;

constexpr uint32_t x_power_mod(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if ((r & 0x10000) != 0) r ^= POLY;
    }
    return r;
}

// A polynomial of degree below 16 as the 64-bit half whose bit j is the
// power 63 - j.
constexpr uint64_t as_half(uint32_t poly) {
    uint64_t v = 0;
    for (int k = 0; k < 16; ++k)
        if (((poly >> k) & 1) != 0) v |= uint64_t{1} << (63 - k);
    return v;
}

// The two constants of a fold across `distance` bits: for H, then for L.
constexpr uint64_t fold_high(unsigned distance) { return as_half(x_power_mod(64 + distance - 1)); }
constexpr uint64_t fold_low(unsigned distance) { return as_half(x_power_mod(distance - 1)); }

constexpr int LANES = 4;   // remainders folded side by side
constexpr int LANE_BYTES = 16;
constexpr size_t STEP = LANES * LANE_BYTES;

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i r, __m128i k, __m128i next) {
    const __m128i high = _mm_clmulepi64_si128(r, k, 0x00);
    const __m128i low = _mm_clmulepi64_si128(r, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__attribute__((target("pclmul,sse2"))) uint16_t crc16_block_folded(uint16_t crc, const uint8_t* bytes,
                                                                   size_t count) {
    if (count < 2 * STEP) return crc16_block_tables(crc, bytes, count);
    const __m128i across_step = _mm_set_epi64x(static_cast<long long>(fold_low(8 * STEP)),
                                               static_cast<long long>(fold_high(8 * STEP)));
    const __m128i across_lane = _mm_set_epi64x(static_cast<long long>(fold_low(8 * LANE_BYTES)),
                                               static_cast<long long>(fold_high(8 * LANE_BYTES)));
    // A register already running is the same as zero with its two bytes
    // XORed into the first two bytes of the data.
    uint8_t first[LANE_BYTES];
    std::memcpy(first, bytes, LANE_BYTES);
    first[0] = static_cast<uint8_t>(first[0] ^ (crc & 0xFF));
    first[1] = static_cast<uint8_t>(first[1] ^ (crc >> 8));
    __m128i r[LANES];
    r[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    for (int i = 1; i < LANES; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * LANE_BYTES));
    bytes += STEP;
    count -= STEP;
    for (; count >= STEP; bytes += STEP, count -= STEP)
        for (int i = 0; i < LANES; ++i)
            r[i] = fold(r[i], across_step, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * LANE_BYTES)));
    __m128i last = r[0];
    for (int i = 1; i < LANES; ++i) last = fold(last, across_lane, r[i]);
    for (; count >= LANE_BYTES; bytes += LANE_BYTES, count -= LANE_BYTES)
        last = fold(last, across_lane, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    uint8_t rest[LANE_BYTES];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), last);
    return crc16_block_tables(crc16_block_tables(0, rest, LANE_BYTES), bytes, count);
}

}   // namespace

uint16_t crc16_block(uint16_t crc, const uint8_t* bytes, size_t count) {
    // Asked once, at the first block.
    static const bool folds = processor_folds_carryless();
    return folds ? crc16_block_folded(crc, bytes, count) : crc16_block_tables(crc, bytes, count);
}

#else

uint16_t crc16_block(uint16_t crc, const uint8_t* bytes, size_t count) { return crc16_block_tables(crc, bytes, count); }

#endif
