// The run-length layer as a byte source.
#include "core/run_length.h"

// Serves the run-length layer one byte at a time: expand_repeats pays out owed copies first, then
// feeds bytes from the inner source to repeat_step.
void repeat_start(RepeatState& state, ByteSource inner) { state = {false, 0, 0, inner}; }

int expand_repeats(RepeatState& state) {
    if (state.repeat_left > 0) {
        --state.repeat_left;
        return state.last_byte;
    }
    for (;;) {
        const int c = source_next(state.inner);
        if (c < 0 || c > 255) return c;
        uint8_t out;
        const int copies = repeat_step(state, static_cast<uint8_t>(c), out);
        if (copies == 0) continue;
        // One copy is returned now, the others stay owed: 41h 90h 04h gives 41h, then 41h with two
        // left.
        state.repeat_left = copies - 1;
        return out;
    }
}

namespace {

int expanded_byte(void* state) { return expand_repeats(*static_cast<RepeatState*>(state)); }

}   // namespace

ByteSource repeat_source(RepeatState& state) { return {expanded_byte, &state}; }
