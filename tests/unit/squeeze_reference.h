// Reference versions of the squeezer's run-length layer and bit packer,
// written step by step as the format describes them: a state machine that
// gives one run-length value per call, and a packer that builds one output
// byte per call from the codes. The tests hold the squeezer's passes, which
// run both as loops over the input area, against them; and the decoders'
// repeat layer and symbol walk, a byte and a bit at a time.
#pragma once

#include <cstdint>

#include "core/buffer_io.h"
#include "core/run_length.h"

struct SqEncoder;

namespace squeeze_ref {

enum RleState {
    RLE_START = 0,        // nothing read yet, or a literal 90h was just sent
    RLE_HAVE_LAST = 1,    // last_char read and sent; look for a run after it
    RLE_EMIT_NEXT = 2,    // next_char ends a run and is due
    RLE_EMIT_COUNT = 3,   // a repeat marker was sent, run_count is due
};

struct RleMachine {
    InputArea* in;
    RleState rle_state;
    int last_char;       // byte, or -1 at the end of the input
    int next_char;       // the byte that ended the run after last_char
    int run_count;       // 3..255 while a count is due
    uint16_t checksum;   // sum of the bytes read
};

void rle_start(RleMachine& m, InputArea& in);
// The next run-length value 0..255, or -1 at the end (and at every call
// after it).
int sq_rle_next(RleMachine& m);

// The coded stream a byte at a time from the encoder's code and code_len.
struct BytePacker {
    const SqEncoder* sq;
    RleMachine rle;
    uint16_t cur_code;     // unsent bits of the current code, next bit lowest
    int cur_bits;          // their number
    int cur_sym;           // symbol being sent; SQ_END once the end was taken
    bool unknown_symbol;   // a symbol without a code was met
};

void packer_start(BytePacker& p, const SqEncoder& sq, InputArea& in);
// The next byte of the bit stream, or -1 when it is complete.
int sq_next_out_byte(BytePacker& p);

}   // namespace squeeze_ref

struct SqNode;

namespace squeeze_ref {

// The squeezed-data decoder symbol by symbol as the format describes it:
// from the root, one bit at a time, a refill taking two raw bytes when no
// bit is left (the end of the input inside the pair fills its high byte
// with ones, which no symbol may use); a byte leaf gives the byte, the end
// symbol, the end of the input or a path of node_count inner steps end it.
struct Walker {
    ByteReader* in;
    const SqNode* tree;
    int node_count;
    uint16_t bit_buffer;
    int bits_left;
    int fill_bits;
    bool ended;
};

// Starts at the data that follows the node table in `in`.
void walker_start(Walker& w, ByteReader& in, const SqNode* tree, int node_count);
// The next symbol 0..255, or -1 once the data has ended.
int walk_symbol(Walker& w);

// The 90h repeat layer a byte at a time over a byte source, by its rule
// (repeat_step): what the block form, repeat_expand, is held against.
struct ByteRepeats {
    RepeatState state;
    ByteSource inner;
};

void repeats_start(ByteRepeats& r, ByteSource inner);
// The layer's next byte, or the inner source's end value.
int expand_repeats(ByteRepeats& r);

}   // namespace squeeze_ref
