// Reading squeezed data: the header reader, the byte decoder and the
// whole-file unsqueezer.
#pragma once

#include <cstdint>

#include "squeeze/run_length.h"

struct FileEntry;
struct SqHeader;
struct SqHeaderInfo;
struct SqNode;

// The decoder of one squeezed stream; one decode at a time.
struct UsqDecoder {
    const SqNode* tree;     // node table of the SqHeader being decoded
    int node_count;         // its length; every child index read is below it
    uint16_t bit_buffer;    // pending bits of the coded stream, next bit lowest
    int bits_left;          // 0..16 pending bits
    int fill_bits;          // the top pending bits that no input byte gave
    RepeatState repeat;     // the run-length layer over the decoded symbols
    bool ended;             // the data has ended; every later call says so
};

extern UsqDecoder usq;

// 0 usable; 1 not SQ_MAGIC; 2 node count above 257; 3 node count 0, input
// ended inside the header, or no NUL within the 255-byte name field. In zoom
// mode reads only the node table of a method 4 member through
// read_member_byte.
int sq_read_header(SqHeader* header, SqHeaderInfo* info);
int usq_getc();
// 0 written and the sum matched; 1 the sum differs; 2 a write failed.
int usq_decode_all(int out_handle, uint16_t expected_checksum);
void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);

// A file that is not squeezed (or would not shrink): copied unchanged under
// its own name `source`, or, when the destination is the directory being
// shown, only untagged.
void sq_pass_through(const FileEntry& entry, const char* dest_dir, int dest_is_current, const char* source);
