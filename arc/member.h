// Reading archive members: positioning at a member, the budgeted raw byte
// source, the decoder choice, the repeat expander and extraction with CRC.
#pragma once

#include <cstddef>
#include <cstddef>
#include <cstdint>

#include "squeeze/run_length.h"

struct FileEntry;
struct SqHeader;
struct SqHeaderInfo;


extern int archive_handle;          // the open archive while zoomed
extern uint32_t member_remaining;   // packed bytes of the member not yet read
extern uint32_t member_length;      // unpacked length of the selected member, from its header
extern uint16_t member_crc;

// The repeat layer of the member being read (methods 3, 6, 7 and 8).
extern RepeatState repeat_state;

// Seeks the archive to the member's data, points in_handle at the archive,
// arms the byte budget, notes the unpacked length and marks the input area
// empty. A failed seek leaves a budget of 0: the member reads as empty.
void select_member(const FileEntry& entry);
// The next packed byte, or -1 once the budget is spent or the archive ends.
int read_member_byte();
// Up to `count` raw bytes of the member into `bytes`; fewer at its end.
int read_member_bytes(uint8_t* bytes, int count);
// Prepares the decoder of the method and returns its byte source; `tree`
// and `tree_info` hold a method 4 member's node table while it is read.
// A squeezed member ends at its length at the latest.
ByteSource open_member_reader(int method, SqHeader* tree, SqHeaderInfo* tree_info);
// The repeat layer over the member's decoder, as a byte source.
int expand_repeats();
void crc16_update(const uint8_t* bytes, size_t count);
// CRC over the pending output, then buf_flush: 0, or 1 when the write failed.
int flush_member_output(int out_handle);
// 0 decoded to the end (a CRC mismatch is reported as a warning), 2 a write
// failed. A decoder that abandons the command (message 7) throws
// CommandAbandoned out of it with the output handle still open, for the
// caller to close and remove the partial file.
int extract_member(int out_handle, const FileEntry& entry);
