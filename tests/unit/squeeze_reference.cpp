// The squeezer's reference run-length layer and bit packer.
#include "squeeze_reference.h"

#include "squeeze/squeeze.h"

namespace squeeze_ref {

namespace {

// The end of the input, a negative value, is returned without being added, so the checksum covers
// real bytes alone, modulo 65536.
int read_source(RleMachine& m) {
    const int c = buf_getc(*m.in);
    if (c >= 0) m.checksum = static_cast<uint16_t>(m.checksum + c);
    return c;
}

}   // namespace

void rle_start(RleMachine& m, InputArea& in) { m = {&in, RLE_START, -1, -1, 0, 0}; }

int sq_rle_next(RleMachine& m) {
    switch (m.rle_state) {
    case RLE_START:
        m.last_char = read_source(m);
        m.rle_state = RLE_HAVE_LAST;
        return m.last_char;
    case RLE_HAVE_LAST: {
        // A literal 90h is sent as 90h 00h and never starts a run.
        if (m.last_char == SQ_REPEAT) {
            // Going back to RLE_START makes the next call read a fresh byte, so a row of 90h bytes
            // goes out as one 90h 00h pair for each.
            m.rle_state = RLE_START;
            return 0;
        }
        // The state stays as it is, so later calls end here again without touching the input.
        if (m.last_char < 0) return -1;
        int k = 1;
        m.next_char = read_source(m);
        // A run cut at RLE_MAX_RUN leaves one more equal byte in next_char, which is then sent as
        // a literal and may start a new run: 256 times 'a' gives 'a', 90h, 255, 'a'.
        while (m.next_char == m.last_char && k < RLE_MAX_RUN) {
            ++k;
            m.next_char = read_source(m);
        }
        if (k == 1) {
            m.last_char = m.next_char;
            return m.next_char;
        }
        // A pair is cheaper as two literals: last_char again now, next_char on the following call.
        if (k < RLE_MIN_RUN) {
            m.rle_state = RLE_EMIT_NEXT;
            return m.last_char;
        }
        m.run_count = k;
        m.rle_state = RLE_EMIT_COUNT;
        return SQ_REPEAT;
    }
    case RLE_EMIT_NEXT:
        m.last_char = m.next_char;
        m.rle_state = RLE_HAVE_LAST;
        return m.next_char;
    case RLE_EMIT_COUNT:
        m.rle_state = RLE_EMIT_NEXT;
        return m.run_count;
    }
    return -1;
}

void packer_start(BytePacker& p, const SqEncoder& sq, InputArea& in) {
    p.sq = &sq;
    rle_start(p.rle, in);
    p.cur_code = 0;
    p.cur_bits = 0;
    p.cur_sym = 0;
    p.unknown_symbol = false;
}

// Codes fill a byte from its low end. With 3 bits left over, need drops to 5; a following 6-bit
// code gives its low 5 bits, shifted up by 3, and keeps 1 bit for the next call.
int sq_next_out_byte(BytePacker& p) {
    int need = 8;
    int byte = 0;
    for (;;) {
        if (p.cur_bits >= need) {
            byte = (byte | p.cur_code << (8 - need)) & 0xFF;
            p.cur_code = static_cast<uint16_t>(p.cur_code >> need);
            p.cur_bits -= need;
            return byte;
        }
        if (p.cur_bits > 0) {
            byte = (byte | p.cur_code << (8 - need)) & 0xFF;
            need -= p.cur_bits;
        }
        if (p.cur_sym == SQ_END) {
            // Without this the last bits would be sent again at every call; now the next call
            // finds need still 8 and returns -1. Unused high bits of the final byte are zero.
            p.cur_bits = 0;
            return need < 8 ? byte : -1;
        }
        int s = sq_rle_next(p.rle);
        if (s < 0) s = SQ_END;
        if (p.sq->code_len[s] == 0) p.unknown_symbol = true;
        p.cur_code = p.sq->code[s];
        p.cur_bits = p.sq->code_len[s];
        p.cur_sym = s;
    }
}

}   // namespace squeeze_ref

#include "squeeze/sq_format.h"

namespace squeeze_ref {

void walker_start(Walker& w, ByteReader& in, const SqNode* tree, int node_count) {
    w = {&in, tree, node_count, 0, 0, 0, false};
}

int walk_symbol(Walker& w) {
    if (w.ended) return -1;
    int node = 0;
    int steps = 0;
    for (;;) {
        if (w.bits_left == 0) {
            const int b1 = read_member_byte(*w.in);
            if (b1 < 0) break;
            int b2 = read_member_byte(*w.in);
            // After an odd last byte only the 8 low bits are real, so decoding stops once
            // bits_left falls to 8.
            w.fill_bits = b2 < 0 ? 8 : 0;
            if (b2 < 0) b2 = 0xFF;
            w.bit_buffer = static_cast<uint16_t>(b1 | b2 << 8);
            w.bits_left = 16;
        }
        if (w.bits_left <= w.fill_bits) break;
        const int bit = w.bit_buffer & 1;
        w.bit_buffer = static_cast<uint16_t>(w.bit_buffer >> 1);
        --w.bits_left;
        const int16_t v = bit != 0 ? w.tree[node].right : w.tree[node].left;
        if (v >= 0) {
            // A path without a loop has fewer than node_count inner steps, so reaching that number
            // means the tree runs in a circle.
            if (++steps >= w.node_count) break;
            node = v;
            continue;
        }
        if ((static_cast<uint16_t>(v) >> 8) == SQ_END_LEAF_HIGH) break;
        // Byte leaves are stored complemented: -66 gives 65.
        return ~v & 0xFF;
    }
    w.ended = true;
    return -1;
}

void repeats_start(ByteRepeats& r, ByteSource inner) {
    repeat_start(r.state);
    r.inner = inner;
}

int expand_repeats(ByteRepeats& r) {
    if (r.state.repeat_left > 0) {
        --r.state.repeat_left;
        return r.state.last_byte;
    }
    for (;;) {
        const int c = source_next(r.inner);
        if (c < 0 || c > 255) return c;
        uint8_t out;
        const int copies = repeat_step(r.state, static_cast<uint8_t>(c), out);
        if (copies == 0) continue;
        // One copy is returned now and the others by later calls, before the inner source is read
        // again: 4 copies leave 3.
        r.state.repeat_left = copies - 1;
        return out;
    }
}

}   // namespace squeeze_ref
