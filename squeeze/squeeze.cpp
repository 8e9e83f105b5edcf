// The SQ encoder: run-length layer, frequency count, Huffman tree limited
// to 16-bit codes, bit packer.
#include "squeeze/squeeze.h"

#include <cstring>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/buffer_io.h"
#include "squeeze/unsqueeze.h"

SqEncoder sq;

namespace {

// Runs longer than this are split; a count byte holds at most 255.
constexpr int RLE_MAX_RUN = 255;
// Runs shorter than this are sent as plain bytes.
constexpr int RLE_MIN_RUN = 3;

// The size estimate: the header's fixed words and name (160 bits), and about
// a node word per symbol (32 bits) on top of the coded data.
constexpr uint32_t ESTIMATE_FIXED_BITS = 160;
constexpr uint32_t ESTIMATE_BITS_PER_SYMBOL = 32;

constexpr char BACK11[] = "\b\b\b\b\b\b\b\b\b\b\b";

int read_source() {
    const int c = buf_getc();
    if (c >= 0) sq.checksum = static_cast<uint16_t>(sq.checksum + c);
    return c;
}

int next_symbol() {
    const int s = sq_rle_next();
    return s < 0 ? SQ_END : s;
}

// Header bytes go through the output area like the data, so an area of any
// size holds them.
int put_byte(int out_handle, int byte) {
    buf_putc(byte);
    if (out_pos >= out_end && buf_flush(out_handle) != 0) return 2;
    return 0;
}

int put_word(int out_handle, int word) {
    if (put_byte(out_handle, word & 0xFF) != 0) return 2;
    return put_byte(out_handle, (word >> 8) & 0xFF);
}

// The source as both passes read it: straight from the input area, which
// buf_getc refills, every byte added to the checksum.
struct SourceBytes {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    uint32_t sum = 0;   // modulo 2^32, of which the checksum keeps 16 bits

    SourceBytes() { take_area(); }

    void take_area() {
        if (in_pos < in_limit) {
            p = memory_buffer + in_pos;
            end = memory_buffer + in_limit;
        } else {
            p = end = nullptr;
        }
    }

    int next() {
        if (p != end) {
            const int c = *p++;
            sum += static_cast<uint32_t>(c);
            return c;
        }
        return refill();
    }

    int refill() {
        if (p != nullptr) in_pos = static_cast<uint16_t>(p - memory_buffer);
        const int c = buf_getc();
        take_area();
        if (c >= 0) sum += static_cast<uint32_t>(c);
        return c;
    }

    void finish() {
        if (p != nullptr) in_pos = static_cast<uint16_t>(p - memory_buffer);
        sq.checksum = static_cast<uint16_t>(sq.checksum + sum);
    }
};

// The run-length layer of sq_rle_next from its start state as one loop:
// every value, then SQ_END, goes to sink(value), which returns false to
// stop early.
template <typename Sink>
void rle_values(SourceBytes& in, Sink& sink) {
    int last = in.next();
    for (;;) {
        if (last < 0) {
            sink(SQ_END);
            return;
        }
        if (!sink(last)) return;
        // A literal 90h is sent as 90h 00h and never starts a run.
        while (last != SQ_REPEAT) {
            int k = 1;
            int next = in.next();
            while (next == last && k < RLE_MAX_RUN) {
                ++k;
                next = in.next();
            }
            if (k >= RLE_MIN_RUN) {
                if (!sink(SQ_REPEAT) || !sink(k)) return;
            } else if (k == 2 && !sink(last)) {
                return;
            }
            last = next;
            if (last < 0) {
                sink(SQ_END);
                return;
            }
            if (!sink(last)) return;
        }
        if (!sink(0)) return;
        last = in.next();
    }
}

template <typename Sink>
void rle_pass(Sink& sink) {
    SourceBytes in;
    rle_values(in, sink);
    in.finish();
    // Where sq_rle_next would be after the end.
    sq.rle_state = RLE_HAVE_LAST;
    sq.last_char = -1;
}

}  // namespace

// ---- Run-length layer --------------------------------------------------

int sq_rle_next() {
    switch (sq.rle_state) {
    case RLE_START:
        sq.last_char = read_source();
        sq.rle_state = RLE_HAVE_LAST;
        return sq.last_char;
    case RLE_HAVE_LAST: {
        // A literal 90h is sent as 90h 00h and never starts a run.
        if (sq.last_char == SQ_REPEAT) {
            sq.rle_state = RLE_START;
            return 0;
        }
        if (sq.last_char < 0) return -1;
        int k = 1;
        sq.next_char = read_source();
        while (sq.next_char == sq.last_char && k < RLE_MAX_RUN) {
            ++k;
            sq.next_char = read_source();
        }
        if (k == 1) {
            sq.last_char = sq.next_char;
            return sq.next_char;
        }
        if (k < RLE_MIN_RUN) {
            sq.rle_state = RLE_EMIT_NEXT;
            return sq.last_char;
        }
        sq.run_count = k;
        sq.rle_state = RLE_EMIT_COUNT;
        return SQ_REPEAT;
    }
    case RLE_EMIT_NEXT:
        sq.last_char = sq.next_char;
        sq.rle_state = RLE_HAVE_LAST;
        return sq.next_char;
    case RLE_EMIT_COUNT:
        sq.rle_state = RLE_EMIT_NEXT;
        return sq.run_count;
    default:
        break;
    }
    scr_printf("Bug - bad state\n");
    platform_exit(1);
}

// ---- Code construction -------------------------------------------------

uint16_t sq_scale_weights(uint16_t ceiling) {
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

bool node_heavier(int a, int b) {
    const HuffNode& x = sq.node[a];
    const HuffNode& y = sq.node[b];
    return x.weight > y.weight || (x.weight == y.weight && x.depth > y.depth);
}

void heap_sift_down(int16_t* list, int top, int bottom) {
    for (;;) {
        int k = 2 * top + 1;
        if (k > bottom) return;
        if (k < bottom && node_heavier(list[k], list[k + 1])) ++k;
        if (!node_heavier(list[top], list[k])) return;
        const int16_t held = list[top];
        list[top] = list[k];
        list[k] = held;
        top = k;
    }
}

void heap_build(int16_t* list, int n) {
    for (int i = (n - 2) / 2; i >= 0; --i) heap_sift_down(list, i, n - 1);
}

void huff_build_tree(int16_t* list, int n) {
    int next = SQ_FIRST_MERGED;
    while (n > 1) {
        const int a = list[0];
        --n;
        list[0] = list[n];
        heap_sift_down(list, 0, n - 1);
        const int b = list[0];
        HuffNode& merged = sq.node[next];
        merged.left = static_cast<int16_t>(a);
        merged.right = static_cast<int16_t>(b);
        merged.weight = static_cast<uint16_t>(sq.node[a].weight + sq.node[b].weight);
        merged.depth = static_cast<uint16_t>(1 + (sq.node[a].depth > sq.node[b].depth ? sq.node[a].depth : sq.node[b].depth));
        list[0] = static_cast<int16_t>(next);
        ++next;
        heap_sift_down(list, 0, n - 1);
    }
    sq.root = list[0];
}

int huff_assign_codes(int level, int n) {
    const HuffNode& node = sq.node[n];
    if (node.left < 0 && node.right < 0) {
        sq.code_len[n] = static_cast<int16_t>(level);
        sq.code[n] = level >= 16 ? sq.path_bits : static_cast<uint16_t>(sq.path_bits & ((1u << level) - 1));
        return level > SQ_MAX_CODE_BITS ? 1 : 0;
    }
    if (node.left >= 0) {
        if (level < 16) sq.path_bits = static_cast<uint16_t>(sq.path_bits & ~(1u << level));
        if (huff_assign_codes(level + 1, node.left) != 0) return 1;
    }
    if (node.right >= 0) {
        if (level < 16) sq.path_bits = static_cast<uint16_t>(sq.path_bits | (1u << level));
        if (huff_assign_codes(level + 1, node.right) != 0) return 1;
    }
    return 0;
}

uint16_t sq_build_code() {
    // Every attempt scales the weights left by the one before, until the
    // longest code fits in 16 bits.
    uint16_t ceiling = 0xFFFF;
    for (;;) {
        const uint16_t divisor = sq_scale_weights(ceiling);
        ceiling = static_cast<uint16_t>(ceiling / 2);
        int16_t list[SQ_SYMBOLS];
        int n = 0;
        for (int s = 0; s < SQ_SYMBOLS; ++s) {
            if (sq.node[s].weight == 0) continue;
            sq.node[s].depth = 0;
            list[n++] = static_cast<int16_t>(s);
        }
        heap_build(list, n);
        huff_build_tree(list, n);
        for (int16_t& length : sq.code_len) length = 0;
        if (huff_assign_codes(0, sq.root) == 0) return divisor;
    }
}

long sq_analyze() {
    for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
    if (sq.rle_state == RLE_START) {
        uint32_t count[SQ_SYMBOLS] = {};
        const auto add = [&count](int value) {
            ++count[value];
            return true;
        };
        rle_pass(add);
        for (int s = 0; s < SQ_SYMBOLS; ++s)
            sq.node[s].weight = static_cast<uint16_t>(count[s] < SQ_MAX_WEIGHT ? count[s] : SQ_MAX_WEIGHT);
    } else {
        for (;;) {
            const int s = next_symbol();
            if (sq.node[s].weight != SQ_MAX_WEIGHT) ++sq.node[s].weight;
            if (s == SQ_END) break;
        }
    }
    scr_printf("%sAnalyzing...", BACK11);
    const uint16_t divisor = sq_build_code();

    sq.cur_bits = 0;
    sq.cur_sym = 0;
    uint32_t bits = ESTIMATE_FIXED_BITS;
    for (int s = 0; s < SQ_SYMBOLS; ++s) {
        if (sq.node[s].weight == 0) continue;
        bits += static_cast<uint32_t>(sq.node[s].weight) * divisor * static_cast<uint32_t>(sq.code_len[s]) +
                ESTIMATE_BITS_PER_SYMBOL;
    }
    return static_cast<long>(bits / 8);
}

// ---- Writing -----------------------------------------------------------

int sq_write_header(int out_handle, const char* name) {
    if (put_word(out_handle, SQ_MAGIC) != 0) return 2;
    if (put_word(out_handle, sq.checksum) != 0) return 2;
    if (name[0] != '\0' && name[1] == ':') name += 2;
    for (const char* p = name;; ++p) {
        if (put_byte(out_handle, static_cast<unsigned char>(*p)) != 0) return 2;
        if (*p == '\0') break;
    }
    // Merged nodes are written newest first, so node 0 is the root and every
    // child index is above its parent's.
    const int count = sq.root >= SQ_FIRST_MERGED ? sq.root - (SQ_FIRST_MERGED - 1) : 0;
    if (put_word(out_handle, count) != 0) return 2;
    for (int i = 0; i < count; ++i) {
        const HuffNode& node = sq.node[sq.root - i];
        for (const int child : {node.left, node.right}) {
            const int word = child < SQ_FIRST_MERGED ? ~child : sq.root - child;
            if (put_word(out_handle, word & 0xFFFF) != 0) return 2;
        }
    }
    return 0;
}

int sq_next_out_byte() {
    int need = 8;
    int byte = 0;
    for (;;) {
        if (sq.cur_bits >= need) {
            byte = (byte | sq.cur_code << (8 - need)) & 0xFF;
            sq.cur_code = static_cast<uint16_t>(sq.cur_code >> need);
            sq.cur_bits -= need;
            return byte;
        }
        if (sq.cur_bits > 0) {
            byte = (byte | sq.cur_code << (8 - need)) & 0xFF;
            need -= sq.cur_bits;
        }
        if (sq.cur_sym == SQ_END) {
            sq.cur_bits = 0;
            return need < 8 ? byte : -1;
        }
        const int s = next_symbol();
        if (sq.code_len[s] == 0) sq.unknown_symbol = true;
        sq.cur_code = sq.code[s];
        sq.cur_bits = sq.code_len[s];
        sq.cur_sym = s;
    }
}

int sq_encode_all(int out_handle, const char* name) {
    if (sq_write_header(out_handle, name) != 0) return 2;
    // The second pass sums the source again: a source that changed or failed
    // to read since the first pass does not give the stored sum.
    const uint16_t first_pass = sq.checksum;
    sq.checksum = 0;
    sq.unknown_symbol = false;
    // The codes are packed first bit lowest, as sq_next_out_byte does; a
    // byte goes to the output area as soon as its 8 bits are there.
    uint64_t bits = 0;
    int have = 0;
    bool failed = false;
    const auto put = [&](uint8_t byte) {
        memory_buffer[out_pos++] = byte;
        if (out_pos >= out_end && buf_flush(out_handle) != 0) failed = true;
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
    rle_pass(code);
    if (failed) return 2;
    // The last byte's unused high bits are 0.
    if (have > 0 && !put(static_cast<uint8_t>(bits))) return 2;
    sq.cur_bits = 0;
    sq.cur_sym = SQ_END;
    if (buf_flush(out_handle) != 0) return 2;
    return sq.unknown_symbol || sq.checksum != first_pass ? 1 : 0;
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
