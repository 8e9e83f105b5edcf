// The run-length layer a block at a time against the same layer a byte at
// a time: input cut into blocks anywhere (a marker and its count in two
// blocks), output areas of every size down to one byte, runs that fill
// several areas, markers packed close, 90h 00h literals.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/run_length.h"
#include "squeeze_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stretches of plain bytes, runs of every count, literal markers and
// markers back to back, drawn at random.
Bytes layer_input(std::mt19937& rng, size_t n) {
    Bytes in;
    while (in.size() < n) {
        switch (rng() % 6) {
        case 0:
            in.push_back(REPEAT_MARKER);
            in.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng()));
            break;
        case 1:
            in.push_back(REPEAT_MARKER);
            in.push_back(static_cast<uint8_t>(rng() % 3));
            break;
        default:
            for (int k = static_cast<int>(rng() % 40); k > 0; --k) in.push_back(static_cast<uint8_t>(rng() % 7 == 0 ? 0 : rng()));
        }
    }
    // Sometimes a marker whose count never comes.
    if (rng() % 3 == 0) in.push_back(REPEAT_MARKER);
    return in;
}

struct Reader {
    const Bytes* bytes;
    size_t at;
};

int next_of(void* state) {
    Reader& r = *static_cast<Reader*>(state);
    return r.at < r.bytes->size() ? (*r.bytes)[r.at++] : -1;
}

Bytes byte_at_a_time(const Bytes& in) {
    Reader reader{&in, 0};
    squeeze_ref::ByteRepeats repeats;
    squeeze_ref::repeats_start(repeats, {next_of, &reader});
    Bytes out;
    for (int c; (c = squeeze_ref::expand_repeats(repeats)) >= 0;) out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST(RunLength, BlocksGiveTheBytesOfTheByteSource) {
    std::mt19937 rng(17);
    for (int round = 0; round < 400; ++round) {
        const Bytes in = layer_input(rng, 1 + rng() % 3000);
        const Bytes want = byte_at_a_time(in);
        RepeatState state;
        repeat_start(state);
        Bytes got;
        const size_t room = round % 4 == 0 ? 1 + rng() % 8 : 1 + rng() % 700;
        std::vector<uint8_t> area(room);
        size_t at = 0;
        while (at < in.size() || state.repeat_left > 0) {
            const size_t block = std::min(in.size() - at, static_cast<size_t>(1 + rng() % 300));
            size_t used = 0;
            const size_t written = repeat_expand(state, in.data() + at, block, used, area.data(), room);
            ASSERT_LE(used, block);
            ASSERT_LE(written, room);
            ASSERT_TRUE(used > 0 || written > 0 || block == 0) << "no progress";
            got.insert(got.end(), area.begin(), area.begin() + static_cast<long>(written));
            at += used;
            if (block == 0 && written == 0) break;
        }
        ASSERT_TRUE(got == want) << "round " << round << ", area " << room << ": " << got.size() << " bytes, not "
                                 << want.size();
    }
}

}   // namespace
