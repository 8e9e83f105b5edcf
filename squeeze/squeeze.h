// Squeezing a stream into the SQ Huffman format: the run-length layer, the
// frequency count, the Huffman tree limited to 16-bit codes, and the header
// and bit stream writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/store.h"
#include "squeeze/sq_format.h"

// Leaves 0..255 are the bytes, 256 is SQ_END, 257..512 the merged nodes in
// the order they were made.
inline constexpr int SQ_TREE_NODES = 2 * SQ_SYMBOLS - 1;
inline constexpr int SQ_FIRST_MERGED = SQ_SYMBOLS;
inline constexpr uint16_t SQ_MAX_WEIGHT = 0xFFFF;   // counts saturate here

// Runs longer than this are split; a count byte holds at most 255.
inline constexpr int RLE_MAX_RUN = 255;
// Runs shorter than this are sent as plain bytes.
inline constexpr int RLE_MIN_RUN = 3;

struct HuffNode {
    uint16_t weight;   // leaves: the (scaled) count; merged: sum of the children's, modulo 65536
    uint16_t depth;    // height of the subtree: 0 for a leaf
    int16_t left;      // node numbers, -1 for none; a node with neither is a leaf
    int16_t right;
};

// The squeezer's state for one file: the counts and tree of the first pass,
// the code the second pass writes. Each squeeze has its own.
struct SqEncoder {
    HuffNode node[SQ_TREE_NODES];
    int root;                       // node number of the tree's root
    uint16_t code[SQ_SYMBOLS];      // bit i: branch at depth i; bits from code_len up are 0
    int16_t code_len[SQ_SYMBOLS];   // code length in bits
    uint16_t path_bits;             // branch bits while codes are assigned
    uint16_t checksum;              // sum of the bytes the last pass read
    bool unknown_symbol;            // the second pass met a symbol the first did not count
};

// First pass: every run-length value of the source and one SQ_END counted
// into the leaf weights (saturating at SQ_MAX_WEIGHT), the bytes summed
// into its checksum.
void sq_count_symbols(SqEncoder& sq, InputArea& in);
// Builds the code from the counted weights; returns the estimated size of
// the squeezed file in bytes.
long sq_analyze(SqEncoder& sq);
uint16_t sq_build_code(SqEncoder& sq);                        // codes of at most 16 bits from the weights; the divisor
uint16_t sq_scale_weights(SqEncoder& sq, uint16_t ceiling);   // returns the divisor
bool node_heavier(const SqEncoder& sq, int a, int b);
void heap_sift_down(SqEncoder& sq, int16_t* list, int top, int bottom);
void heap_build(SqEncoder& sq, int16_t* list, int n);
void huff_build_tree(SqEncoder& sq, int16_t* list, int n);
int huff_assign_codes(SqEncoder& sq, int level, int node);   // 0, or 1 when a code is longer than 16 bits

enum SqEncodeResult {
    SQ_ENCODED = 0,          // header and coded data written
    SQ_SOURCE_CHANGED = 1,   // the source did not read back as in the first pass (its sum or a symbol differs)
    SQ_WRITE_FAILED = 2,     // a flush failed
};

// Second pass: the header and the coded data of the source in `in`, through
// the output area into `out_handle`.
SqEncodeResult sq_encode_all(SqEncoder& sq, InputArea& in, OutputArea& out, int out_handle, const char* name);
// The header into the output area, flushed as it fills: 0, or 1 when a
// write failed.
int sq_write_header(const SqEncoder& sq, OutputArea& out, int out_handle, const char* name);

// The name of the squeezed copy of `name` (NAME.EXT): the extension's second
// character becomes 'Q' (one-character extensions get 'Q' appended, no
// extension gives ".QQQ"). `out` holds at least NAME_EXT_SIZE bytes.
void sq_output_name(const char* name, char* out);

// ---- The run-length layer ----------------------------------------------

// The source as both passes read it: straight from the input area, which
// buf_getc refills; the bytes are summed.
struct SqSourceBytes {
    InputArea& in;
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    uint32_t sum = 0;   // modulo 2^32, of which the checksum keeps 16 bits

    explicit SqSourceBytes(InputArea& area) : in(area) { take_area(); }

    void take_area() {
        if (in.in_pos < in.in_limit) {
            p = in.base + in.in_pos;
            end = in.base + in.in_limit;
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
        if (p != nullptr) in.in_pos = static_cast<uint16_t>(p - in.base);
        const int c = buf_getc(in);
        take_area();
        if (c >= 0) sum += static_cast<uint32_t>(c);
        return c;
    }

    // Hands the position back to the input area.
    void finish() {
        if (p != nullptr) in.in_pos = static_cast<uint16_t>(p - in.base);
    }
};

// The layer over the whole source: every value goes to sink(value), then
// SQ_END; sink returns false to stop early. A run of 3 to 255 equal bytes
// becomes byte, SQ_REPEAT, count; a pair stays two plain bytes; each 90h
// becomes 90h 00h and never starts a run. Returns the source's sum.
template <typename Sink>
uint16_t sq_rle_pass(InputArea& area, Sink& sink) {
    SqSourceBytes in(area);
    const auto run = [&in, &sink] {
        int last_char = in.next();
        for (;;) {
            if (last_char < 0) {
                sink(SQ_END);
                return;
            }
            if (!sink(last_char)) return;
            // The end test stands again at the foot of this loop: runs
            // follow runs here without leaving it, which keeps the pass
            // fast (one test at the top of a single loop is much slower).
            while (last_char != SQ_REPEAT) {
                int run_count = 1;
                int next_char = in.next();
                while (next_char == last_char && run_count < RLE_MAX_RUN) {
                    ++run_count;
                    next_char = in.next();
                }
                if (run_count >= RLE_MIN_RUN) {
                    if (!sink(SQ_REPEAT) || !sink(run_count)) return;
                } else if (run_count == 2 && !sink(last_char)) {
                    return;
                }
                last_char = next_char;
                if (last_char < 0) {
                    sink(SQ_END);
                    return;
                }
                if (!sink(last_char)) return;
            }
            if (!sink(0)) return;
            last_char = in.next();
        }
    };
    run();
    in.finish();
    return static_cast<uint16_t>(in.sum);
}
