// The fast loop of the squeezed-data decoder. Each look-up of the run table
// waits on the one before it (its index is the bits the last run left), so
// a lane, one place in the stream, goes at the pace of a load and a shift a
// run. Two lanes go at the pace of one: the second starts some bytes on,
// where the first is expected after about half the room, and both decode
// side by side. A prefix code soon falls into step again from any bit: once
// the first lane reaches the second's start, it goes on a code at a time
// until it stands where the second began a run, and from there the second
// lane's symbols are the stream's own. Where the two never get into step,
// the second lane's symbols are dropped and the first goes on alone.
#include "squeeze/unsqueeze_fast.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "core/buffer_io.h"
#include "core/crc16.h"

namespace {

constexpr unsigned LOOKUP_MASK = USQ_LOOKUP_SIZE - 1;
// After a refill at least 56 bits are in hand, and a run takes at most
// USQ_LOOKUP_BITS of them.
constexpr int RUNS_PER_REFILL = 4;
static_assert(RUNS_PER_REFILL * USQ_LOOKUP_BITS <= 56, "the runs of a refill are in hand");
static_assert(USQ_FAST_MIN_ROOM == RUNS_PER_REFILL * USQ_RUN_MAX, "room for the runs of a refill");

// Symbols of room below which one lane is run, not two: a second lane pays
// for setting it up and for the first lane's steps a code at a time where
// the two meet.
constexpr int SPLIT_MIN_ROOM = 512;

// The places where the second lane began its first runs, for the first
// lane to meet. The first lane passes the second's start by less than
// the runs of one refill, and the two fall into step within a few codes,
// well inside the bits of this many runs.
constexpr int MARKS = 64;

struct Mark {
    ptrdiff_t at;   // bit position, as at() gives it
    uint8_t* out;   // where the run's symbols went
};

// A run's bytes at `to`; the byte after them may be overwritten.
inline void store_run(uint8_t* to, UsqRun run) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &run, sizeof run);
    } else {
        to[0] = static_cast<uint8_t>(run);
        to[1] = static_cast<uint8_t>(run >> 8);
        to[2] = static_cast<uint8_t>(run >> 16);
    }
}

// A lane as the loop holds it: `have` keeps the bits in hand in its low 6
// bits only. A run is taken off it whole, shifted down: the length field
// comes off the low bits, the count above it off bits that nothing reads.
struct Lane {
    uint64_t bits;
    unsigned have;
    const uint8_t* p;
    uint8_t* out;
};

inline unsigned in_hand(const Lane& lane) { return lane.have & 63; }

inline void refill(Lane& lane) {
    lane.bits |= load_le64(lane.p) << in_hand(lane);
    lane.p += (63 - in_hand(lane)) >> 3;
    lane.have = in_hand(lane) | 56;
}

// The byte of a run table entry that holds the length and count fields:
// loaded on its own, it is a shift count a load sooner than the entry
// shifted down would be, and each run waits on the shift of the last.
constexpr int RUN_TOP_BYTE = std::endian::native == std::endian::little ? 3 : 0;
static_assert(USQ_RUN_LENGTH_SHIFT == 24, "the length and count fields are the entry's top byte");

inline unsigned run_top(const UsqRun* runs, unsigned index) {
    return reinterpret_cast<const uint8_t*>(runs)[sizeof(UsqRun) * index + RUN_TOP_BYTE];
}

// Up to RUNS_PER_REFILL runs of the bits in hand; false at a run that the
// table does not settle, with the lane standing before it. With `Noted`,
// where each run begins is noted at `marks`.
template <bool Noted = false>
inline bool take_runs(Lane& lane, const UsqRun* runs, Mark** marks = nullptr, const uint8_t* origin = nullptr) {
    for (int k = 0; k < RUNS_PER_REFILL; ++k) {
        const unsigned index = static_cast<unsigned>(lane.bits & LOOKUP_MASK);
        const unsigned taken = run_top(runs, index);
        if (taken == 0) return false;
        if constexpr (Noted) *(*marks)++ = {8 * (lane.p - origin) - in_hand(lane), lane.out};
        store_run(lane.out, runs[index]);
        lane.out += taken >> (USQ_RUN_COUNT_SHIFT - USQ_RUN_LENGTH_SHIFT);
        lane.bits >>= taken & 63;
        lane.have -= taken;
    }
    return true;
}

// A step of the pending CRC beside the look-ups, over bytes already
// written; what the steps do not reach is folded when the read ends.
inline void crc_step(PendingCrc& crc) {
    if (crc.end - crc.at < CRC16_SLICES) return;
    crc.crc = crc16_step(crc.crc, crc.at);
    crc.at += CRC16_SLICES;
}

inline bool fast_room(const Lane& lane, const uint8_t* end, const uint8_t* out_end) {
    return out_end - lane.out > USQ_FAST_MIN_ROOM && end - lane.p >= USQ_FAST_MIN_BYTES;
}

// The lane's bit position from `origin`.
inline ptrdiff_t at(const Lane& lane, const uint8_t* origin) { return 8 * (lane.p - origin) - in_hand(lane); }

// One block of two lanes. The first lane's share of the room is half of
// it, or less where the bytes ahead hold fewer symbols: half of what they
// are expected to hold. The second lane writes after that share, starting
// where the first is expected after 15/16 of it. Returns false when no
// second lane was run, or its symbols were dropped; the first lane has gone
// on either way.
bool decode_split(UsqDecoder& d, Lane& lane, const uint8_t* end, uint8_t* out_end, PendingCrc& pending) {
    // Held here, not behind the references, so that the stores of symbols
    // cannot be taken to change them.
    Lane first = lane;
    PendingCrc crc = pending;
    const auto done = [&](bool merged) {
        lane = first;
        pending = crc;
        return merged;
    };
    const UsqRun* const runs = d.runs;
    const uint8_t* const origin = first.p;
    const ptrdiff_t first_start = at(first, origin);
    const ptrdiff_t bits_ahead = 8 * (end - origin) - first_start;
    const ptrdiff_t share = std::min((out_end - first.out) / 2, bits_ahead * 256 / (2 * d.symbol_bits));
    if (share < SPLIT_MIN_ROOM / 2) return false;
    uint8_t* const first_end = first.out + share;
    const ptrdiff_t expected = static_cast<ptrdiff_t>(d.symbol_bits) * (share - share / 16) / 256;
    const uint8_t* const second_p = origin + (first_start + expected) / 8;
    Lane second = {0, 0, second_p, first_end};
    const ptrdiff_t second_start = at(second, origin);
    const uint8_t* const first_out = first.out;

    Mark marks[MARKS];
    Mark* marked = marks;
    bool first_going = true;
    bool second_going = true;
    // A refill and its runs in each lane while both can go on; the second
    // lane notes its runs for the first MARKS of them.
    const auto both = [&](auto noted) {
        if (out_end - second.out <= USQ_FAST_MIN_ROOM || end - second.p < USQ_FAST_MIN_BYTES) return false;
        if (!fast_room(first, end, first_end) || at(first, origin) >= second_start) return false;
        crc_step(crc);
        refill(first);
        first_going = take_runs(first, runs);
        refill(second);
        second_going = take_runs<decltype(noted)::value>(second, runs, &marked, origin);
        return first_going && second_going;
    };
    bool going = true;
    for (int round = 0; going && round < MARKS / RUNS_PER_REFILL; ++round) going = both(std::true_type{});
    while (going) going = both(std::false_type{});
    // The second lane has stopped, or the first has come to its start.
    while (first_going && at(first, origin) < second_start && fast_room(first, end, first_end)) {
        crc_step(crc);
        refill(first);
        first_going = take_runs(first, runs);
    }
    // A code at a time until the first lane stands where the second began a
    // run, or has passed every run noted.
    const UsqCode* const codes = d.codes;
    const Mark* meet = marks;
    for (;;) {
        const ptrdiff_t here = at(first, origin);
        while (meet != marked && meet->at < here) ++meet;
        if (meet == marked) return done(false);
        if (meet->at == here) break;
        if (in_hand(first) < USQ_LOOKUP_BITS) {
            if (end - first.p < USQ_FAST_MIN_BYTES) return done(false);
            refill(first);
        }
        const UsqCode code = codes[first.bits & LOOKUP_MASK];
        if (code == 0 || first.out == first_end) return done(false);
        *first.out++ = static_cast<uint8_t>(code);
        const unsigned length = code >> USQ_CODE_LENGTH_SHIFT;
        first.bits >>= length;
        first.have -= length;
    }
    // The mean code length of the stream so far sets where the next block's
    // second lane starts.
    const ptrdiff_t took = meet->at - first_start;
    const ptrdiff_t gave = first.out - first_out;
    if (gave > 0) d.symbol_bits = static_cast<int>(std::clamp<ptrdiff_t>(took * 256 / gave, 256, 16 * 256));
    const size_t count = static_cast<size_t>(second.out - meet->out);
    std::memmove(first.out, meet->out, count);
    first = {second.bits, second.have, second.p, first.out + count};
    return done(true);
}

}   // namespace

void usq_decode_fast(UsqDecoder& d, UsqLane& lane, const uint8_t* end, uint8_t* out_end, PendingCrc& crc) {
    Lane one = {lane.bits, static_cast<unsigned>(lane.have), lane.p, lane.out};
    while (out_end - one.out >= SPLIT_MIN_ROOM && decode_split(d, one, end, out_end, crc)) {
    }
    PendingCrc pending = crc;
    const UsqRun* const runs = d.runs;
    while (fast_room(one, end, out_end)) {
        crc_step(pending);
        refill(one);
        if (!take_runs(one, runs)) break;
    }
    lane = {one.bits, static_cast<int>(in_hand(one)), one.p, one.out};
    crc = pending;
}
