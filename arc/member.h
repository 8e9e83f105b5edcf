// Reading archive members: positioning at a member, the budgeted raw byte
// source, the decoder choice, the repeat expander and extraction with CRC.
#pragma once

#include <cstdint>

struct FileEntry;
struct SqHeader;
struct SqHeaderInfo;

// A byte source returns the next byte 0..255, or a value outside that range
// once the data has ended.
using ByteSource = int (*)();

extern int archive_handle;          // the open archive while zoomed
extern uint32_t member_remaining;   // packed bytes of the member not yet read
extern uint16_t member_crc;

void select_member(const FileEntry& entry);
int read_member_byte();
ByteSource open_member_reader(int method, SqHeader* tree, SqHeaderInfo* tree_info);
// 0 decoded to the end (a CRC mismatch is reported as a warning), 2 a write failed.
int extract_member(int out_handle, const FileEntry& entry);
