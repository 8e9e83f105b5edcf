// Reading archive members: positioning at a member, the member's budgeted
// reader, and its decode over the method table: the decoded bytes a block
// at a time, as a byte source, or extracted into a file with their CRC.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arc/methods.h"
#include "core/buffer_io.h"
#include "core/crc16.h"
#include "core/run_length.h"

struct FileEntry;

extern int archive_handle;       // the open archive while zoomed
extern uint32_t member_budget;   // packed size of the member select_member positioned at

// Bytes the byte source takes from a member's decode at a time.
inline constexpr int MEMBER_TEXT_BLOCK = 512;

// The decode of one member, all of its state: the decoder of its method,
// the repeat layer after it, the block in hand and the CRC of what
// extraction wrote. Each decode that runs has one of its own.
struct MemberDecoder {
    const ArcMethodRow* method;   // the member's row; null for a method without one, which reads as empty
    RepeatState repeat;           // the 90h layer over the decoded blocks, where the row has it
    const uint8_t* block;         // the rest of the block in hand, in the decoder's memory
    size_t block_left;
    uint64_t output_left;   // decoded bytes the member may still give
    DecodeStatus status;    // DECODE_MORE until the data ends; then how it ended
    int width_found;        // DECODE_BAD_WIDTH: the width the data has (-1: none)
    int width_read;         // DECODE_BAD_WIDTH: the width the decoder reads
    bool end_reported;      // report_member_end has been called
    PendingCrc crc;         // extraction: the CRC of the bytes written; {null, null} otherwise
    size_t text_pos;        // member_source: the next byte of `text`
    size_t text_end;        // member_source: the end of the bytes in `text`
    uint8_t text[MEMBER_TEXT_BLOCK];
    alignas(ARC_DECODER_STATE_ALIGN) unsigned char state[ARC_DECODER_STATE_SIZE];   // the method's decoder
};

// The decoder that the zoom's commands (extraction, view and print) use in
// turn, in static storage: its tables are part of the program's memory.
extern MemberDecoder zoom_decoder;

// Seeks the archive to the member's data and arms its budget of packed
// bytes. A failed seek arms a budget of 0: the member reads as empty.
void select_member(const FileEntry& entry);
// The reader of the member select_member positioned at, over `in`, an
// input area over archive_handle: it ends at the member's packed size.
ByteReader member_reader(InputArea& in);

// Starts `m` on the member `entry` whose packed bytes `in` gives; `in`
// must outlive the decode.
void member_start(MemberDecoder& m, const FileEntry& entry, ByteReader& in);
// Up to `room` decoded bytes into `to`: the blocks of the method's
// decoder, through the repeat layer where its row has it. Fewer only when
// the data has ended, m.status then saying how. Prints nothing.
size_t member_read(MemberDecoder& m, uint8_t* to, size_t room);
// Once member_read has found the end: the message the end asks for, if any,
// given once. A data width the decoder does not read shows message 21; a
// string too long for the decoder abandons the command with message 7
// (CommandAbandoned).
void report_member_end(MemberDecoder& m);
// The decoded bytes as a byte source, for the pager and print; its end
// is reported (report_member_end) when it is reached.
ByteSource member_source(MemberDecoder& m);

enum ExtractResult {
    EXTRACT_DONE = 0,           // decoded to the end with the header's CRC
    EXTRACT_CRC_DIFFERS = 1,    // decoded to the end; message 11 has been shown
    EXTRACT_WRITE_FAILED = 2,   // a write failed: nothing more was decoded, nothing shown
    EXTRACT_READ_FAILED = 3,    // reading the archive failed, which ended the data; nothing shown
};

// Decodes the member select_member positioned at into `out_handle` with
// `m`; m.crc.crc is then the CRC of the bytes written. A decoder that
// abandons the command (message 7) throws CommandAbandoned out of it with
// the output handle still open, for the caller to close and remove the
// partial file.
ExtractResult extract_member(MemberDecoder& m, int out_handle, const FileEntry& entry);
