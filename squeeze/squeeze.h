// Squeezing a file into the SQ Huffman format.
#pragma once

#include <cstdint>

#include "squeeze/sq_format.h"

// ---- The encoder's tables and its steps, in calling order ---------------

// Leaves 0..255 are the bytes, 256 is SQ_END, 257..512 the merged nodes in
// the order they were made.
inline constexpr int SQ_TREE_NODES = 2 * SQ_SYMBOLS - 1;
inline constexpr int SQ_FIRST_MERGED = SQ_SYMBOLS;
inline constexpr uint16_t SQ_MAX_WEIGHT = 0xFFFF;   // counts saturate here

struct HuffNode {
    uint16_t weight;   // leaves: the (scaled) count; merged: sum of the children's, modulo 65536
    uint16_t depth;    // height of the subtree: 0 for a leaf
    int16_t left;      // node numbers, -1 for none; a node with neither is a leaf
    int16_t right;
};

// Run-length layer states.
enum SqRleState {
    RLE_START = 0,        // nothing read yet, or a literal 90h was just sent
    RLE_HAVE_LAST = 1,    // last_char read and sent; look for a run after it
    RLE_EMIT_NEXT = 2,    // next_char ends a run and is due
    RLE_EMIT_COUNT = 3,   // a repeat marker was sent, run_count is due
};

struct SqEncoder {
    HuffNode node[SQ_TREE_NODES];
    int root;                          // node number of the tree's root
    uint16_t code[SQ_SYMBOLS];         // bit i: branch at depth i; bits from code_len up are 0
    int16_t code_len[SQ_SYMBOLS];      // code length in bits
    uint16_t path_bits;                // branch bits while codes are assigned
    int rle_state;                     // an SqRleState
    int last_char;                     // byte, or -1 at the end of the input
    int next_char;
    int run_count;                     // 3..255 while a count is due
    uint16_t checksum;                 // sum of the bytes read from the source
    uint16_t cur_code;                 // unsent bits of the current code, next bit lowest
    int cur_bits;                      // their number
    int cur_sym;                       // symbol being sent; SQ_END once the end was taken
    bool unknown_symbol;               // the second pass met a symbol the first did not count
};

extern SqEncoder sq;

// The source is read with buf_getc; the coded file goes to the output area.
int sq_rle_next();                        // next run-length value 0..255, or -1 at the end
long sq_analyze();                        // first pass: code built; estimated size in bytes
uint16_t sq_build_code();                 // codes of at most 16 bits from the counted weights; the divisor
uint16_t sq_scale_weights(uint16_t ceiling);   // returns the divisor
bool node_heavier(int a, int b);
void heap_sift_down(int16_t* list, int top, int bottom);
void heap_build(int16_t* list, int n);
void huff_build_tree(int16_t* list, int n);
int huff_assign_codes(int level, int node);   // 0, or 1 when a code is longer than 16 bits
// Header, coded data: 0; 1 the source did not read back as in the first
// pass (its sum or a symbol differs); 2 a write failed.
int sq_encode_all(int out_handle, const char* name);
int sq_write_header(int out_handle, const char* name);   // 0, or 2 when a write failed
int sq_next_out_byte();                   // next byte of the bit stream, or -1 at its end

// The name of the squeezed copy of `name` (NAME.EXT): the extension's second
// character becomes 'Q' (one-character extensions get 'Q' appended, no
// extension gives ".QQQ"). `out` holds at least SQ_PLAIN_NAME_SIZE bytes.
void sq_output_name(const char* name, char* out);
