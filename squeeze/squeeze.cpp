// The SQ encoder: the first pass's count, the Huffman tree limited to 16-bit
// codes, and the second pass's header and bit stream.
#include "squeeze/squeeze.h"

#include <cstring>
#include <initializer_list>

namespace {

// The size estimate: the header's fixed words and name (160 bits), and about
// a node word per symbol (32 bits) on top of the coded data.
constexpr uint32_t ESTIMATE_FIXED_BITS = 160;
constexpr uint32_t ESTIMATE_BITS_PER_SYMBOL = 32;

// Header and code bytes go through the output area, which is written out
// whenever it is full, so an area of any size holds them: 0, or 1 when that
// write failed. The second pass's loop hands in its own copy of the
// buffer's address: through the global pointer, the compiler reads the
// address again after every byte stored (6% more instructions in all).
int put_byte(OutputArea& out, int out_handle, int byte, uint8_t* buffer = memory_buffer) {
    buffer[out.out_pos++] = static_cast<uint8_t>(byte);
    if (out.out_pos >= out.out_end && buf_flush(out, out_handle) != 0) return 1;
    return 0;
}

int put_word(OutputArea& out, int out_handle, int word) {
    if (put_byte(out, out_handle, word & 0xFF) != 0) return 1;
    return put_byte(out, out_handle, (word >> 8) & 0xFF);
}

}   // namespace

// ---- First pass --------------------------------------------------------

void sq_count_symbols(SqEncoder& sq, InputArea& in) {
    for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
    uint32_t count[SQ_SYMBOLS] = {};
    const auto add = [&count](int value) {
        ++count[value];
        return true;
    };
    sq.checksum = sq_rle_pass(in, add);
    for (int s = 0; s < SQ_SYMBOLS; ++s)
        sq.node[s].weight = static_cast<uint16_t>(count[s] < SQ_MAX_WEIGHT ? count[s] : SQ_MAX_WEIGHT);
}

// ---- Code construction -------------------------------------------------

uint16_t sq_scale_weights(SqEncoder& sq, uint16_t ceiling) {
    uint16_t divisor = 1;
    bool raised = true;
    while (raised) {
        // Sums wrap at 16 bits, so `over` counts the places where the running
        // sum passes the ceiling.
        uint16_t sum = 0;
        int over = 0;
        for (int s = 0; s < SQ_SYMBOLS; ++s) {
            if (sq.node[s].weight > static_cast<uint16_t>(ceiling - sum)) ++over;
            sum = static_cast<uint16_t>(sum + sq.node[s].weight);
        }
        divisor = static_cast<uint16_t>(over + 1);
        // A weight below the divisor would vanish in the division.
        raised = false;
        for (int s = 0; s < SQ_SYMBOLS; ++s) {
            if (sq.node[s].weight > 0 && sq.node[s].weight < divisor) {
                sq.node[s].weight = divisor;
                raised = true;
            }
        }
    }
    if (divisor > 1)
        for (int s = 0; s < SQ_SYMBOLS; ++s) sq.node[s].weight = static_cast<uint16_t>(sq.node[s].weight / divisor);
    return divisor;
}

bool node_heavier(const SqEncoder& sq, int a, int b) {
    const HuffNode& x = sq.node[a];
    const HuffNode& y = sq.node[b];
    return x.weight > y.weight || (x.weight == y.weight && x.depth > y.depth);
}

void heap_sift_down(SqEncoder& sq, int16_t* list, int top, int bottom) {
    for (;;) {
        int k = 2 * top + 1;
        if (k > bottom) return;
        if (k < bottom && node_heavier(sq, list[k], list[k + 1])) ++k;
        if (!node_heavier(sq, list[top], list[k])) return;
        const int16_t held = list[top];
        list[top] = list[k];
        list[k] = held;
        top = k;
    }
}

void heap_build(SqEncoder& sq, int16_t* list, int n) {
    for (int i = (n - 2) / 2; i >= 0; --i) heap_sift_down(sq, list, i, n - 1);
}

void huff_build_tree(SqEncoder& sq, int16_t* list, int n) {
    int next = SQ_FIRST_MERGED;
    while (n > 1) {
        const int a = list[0];
        --n;
        list[0] = list[n];
        heap_sift_down(sq, list, 0, n - 1);
        const int b = list[0];
        HuffNode& merged = sq.node[next];
        merged.left = static_cast<int16_t>(a);
        merged.right = static_cast<int16_t>(b);
        merged.weight = static_cast<uint16_t>(sq.node[a].weight + sq.node[b].weight);
        merged.depth =
            static_cast<uint16_t>(1 + (sq.node[a].depth > sq.node[b].depth ? sq.node[a].depth : sq.node[b].depth));
        list[0] = static_cast<int16_t>(next);
        ++next;
        heap_sift_down(sq, list, 0, n - 1);
    }
    sq.root = list[0];
}

int huff_assign_codes(SqEncoder& sq, int level, int n) {
    const HuffNode& node = sq.node[n];
    if (node.left < 0 && node.right < 0) {
        sq.code_len[n] = static_cast<int16_t>(level);
        sq.code[n] = level >= 16 ? sq.path_bits : static_cast<uint16_t>(sq.path_bits & ((1u << level) - 1));
        return level > SQ_MAX_CODE_BITS ? 1 : 0;
    }
    if (node.left >= 0) {
        if (level < 16) sq.path_bits = static_cast<uint16_t>(sq.path_bits & ~(1u << level));
        if (huff_assign_codes(sq, level + 1, node.left) != 0) return 1;
    }
    if (node.right >= 0) {
        if (level < 16) sq.path_bits = static_cast<uint16_t>(sq.path_bits | (1u << level));
        if (huff_assign_codes(sq, level + 1, node.right) != 0) return 1;
    }
    return 0;
}

uint16_t sq_build_code(SqEncoder& sq) {
    // Every attempt scales the weights left by the one before, until the
    // longest code fits in 16 bits.
    uint16_t ceiling = 0xFFFF;
    for (;;) {
        const uint16_t divisor = sq_scale_weights(sq, ceiling);
        ceiling = static_cast<uint16_t>(ceiling / 2);
        int16_t list[SQ_SYMBOLS];
        int n = 0;
        for (int s = 0; s < SQ_SYMBOLS; ++s) {
            if (sq.node[s].weight == 0) continue;
            sq.node[s].depth = 0;
            list[n++] = static_cast<int16_t>(s);
        }
        heap_build(sq, list, n);
        huff_build_tree(sq, list, n);
        for (int16_t& length : sq.code_len) length = 0;
        if (huff_assign_codes(sq, 0, sq.root) == 0) return divisor;
    }
}

long sq_analyze(SqEncoder& sq) {
    const uint16_t divisor = sq_build_code(sq);
    uint32_t bits = ESTIMATE_FIXED_BITS;
    for (int s = 0; s < SQ_SYMBOLS; ++s) {
        if (sq.node[s].weight == 0) continue;
        bits += static_cast<uint32_t>(sq.node[s].weight) * divisor * static_cast<uint32_t>(sq.code_len[s]) +
                ESTIMATE_BITS_PER_SYMBOL;
    }
    return static_cast<long>(bits / 8);
}

// ---- Second pass -------------------------------------------------------

int sq_write_header(const SqEncoder& sq, OutputArea& out, int out_handle, const char* name) {
    if (put_word(out, out_handle, SQ_MAGIC) != 0) return 1;
    if (put_word(out, out_handle, sq.checksum) != 0) return 1;
    if (name[0] != '\0' && name[1] == ':') name += 2;
    for (const char* p = name;; ++p) {
        if (put_byte(out, out_handle, static_cast<unsigned char>(*p)) != 0) return 1;
        if (*p == '\0') break;
    }
    // Merged nodes are written newest first, so node 0 is the root and every
    // child index is above its parent's.
    const int count = sq.root >= SQ_FIRST_MERGED ? sq.root - (SQ_FIRST_MERGED - 1) : 0;
    if (put_word(out, out_handle, count) != 0) return 1;
    for (int i = 0; i < count; ++i) {
        const HuffNode& node = sq.node[sq.root - i];
        for (const int child : {node.left, node.right}) {
            const int word = child < SQ_FIRST_MERGED ? ~child : sq.root - child;
            if (put_word(out, out_handle, word & 0xFFFF) != 0) return 1;
        }
    }
    return 0;
}

SqEncodeResult sq_encode_all(SqEncoder& sq, InputArea& in, OutputArea& out, int out_handle, const char* name) {
    if (sq_write_header(sq, out, out_handle, name) != 0) return SQ_WRITE_FAILED;
    // The second pass sums the source again: a source that changed or failed
    // to read since the first pass does not give the stored sum.
    const uint16_t first_pass = sq.checksum;
    sq.unknown_symbol = false;
    // The codes are packed first bit lowest; a byte goes to the output area
    // as soon as its 8 bits are there.
    uint64_t bits = 0;
    int have = 0;
    bool failed = false;
    uint8_t* const buffer = memory_buffer;
    const auto put = [&](uint8_t byte) {
        if (put_byte(out, out_handle, byte, buffer) != 0) failed = true;
        return !failed;
    };
    const auto code = [&](int value) {
        const int length = sq.code_len[value];
        if (length == 0) {
            sq.unknown_symbol = true;
            return true;
        }
        bits |= static_cast<uint64_t>(sq.code[value]) << have;
        have += length;
        for (; have >= 8; have -= 8, bits >>= 8)
            if (!put(static_cast<uint8_t>(bits))) return false;
        return true;
    };
    sq.checksum = sq_rle_pass(in, code);
    if (failed) return SQ_WRITE_FAILED;
    // The last byte's unused high bits are 0.
    if (have > 0 && !put(static_cast<uint8_t>(bits))) return SQ_WRITE_FAILED;
    if (buf_flush(out, out_handle) != 0) return SQ_WRITE_FAILED;
    return sq.unknown_symbol || sq.checksum != first_pass ? SQ_SOURCE_CHANGED : SQ_ENCODED;
}

void sq_output_name(const char* name, char* out) {
    std::strcpy(out, name);
    char* dot = std::strrchr(out, '.');
    if (dot == nullptr) {
        std::strcat(out, ".QQQ");
        return;
    }
    if (std::strlen(dot + 1) <= 1) {
        std::strcat(out, "Q");
        return;
    }
    dot[2] = 'Q';
}
