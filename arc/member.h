// Reading archive members: positioning at a member, the member's budgeted
// reader, the decoder chosen by its method (with the state of its repeat
// layer), the CRC and extraction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/run_length.h"

struct FileEntry;
struct SqHeader;
struct SqHeaderInfo;

extern int archive_handle;       // the open archive while zoomed
extern uint32_t member_budget;   // packed size of the member select_member positioned at
extern uint16_t member_crc;

// The repeat layer of the member being read (methods 3, 6, 7 and 8).
extern RepeatState repeat_state;

// Seeks the archive to the member's data and arms its budget of packed
// bytes. A failed seek arms a budget of 0: the member reads as empty.
void select_member(const FileEntry& entry);
// The reader of the member select_member positioned at, over `in`, an
// input area over archive_handle: it ends at the member's packed size.
ByteReader member_reader(InputArea& in);
// Prepares the decoder of the entry's method over `in` and returns its
// byte source; `tree` and `tree_info` hold a method 4 member's node table
// while it is read. `in`, `tree` and `tree_info` must outlive the source.
// A squeezed member ends at its length at the latest.
ByteSource open_member_reader(const FileEntry& entry, ByteReader& in, SqHeader* tree, SqHeaderInfo* tree_info);
void crc16_update(const uint8_t* bytes, size_t count);
// CRC over the pending output, then buf_flush: 0, or 1 when the write failed.
int flush_member_output(OutputArea& out, int out_handle);

enum ExtractResult {
    EXTRACT_DONE = 0,           // decoded to the end with the header's CRC
    EXTRACT_CRC_DIFFERS = 1,    // decoded to the end; message 11 has been shown
    EXTRACT_WRITE_FAILED = 2,   // a write failed: nothing more was decoded, nothing shown
    EXTRACT_READ_FAILED = 3,    // reading the archive failed, which ended the data; nothing shown
};

// Decodes the member select_member positioned at into `out_handle`. A
// decoder that abandons the command (message 7) throws CommandAbandoned
// out of it with the output handle still open, for the caller to close
// and remove the partial file.
ExtractResult extract_member(int out_handle, const FileEntry& entry);
