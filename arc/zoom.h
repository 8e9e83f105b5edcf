// What the zoom makes of a member header: its line of the listing and its
// entry in the file list.
#pragma once

#include <cstdint>

struct ArcHeader;
struct FileEntry;

// One listing line: name, length, stowage, SF, packed size, date, time, CRC.
void print_member_line(const ArcHeader& record);

// The list entry of a member: its stored name as a plain DOS name in FCB
// form, and what the member reader needs. `archive_offset` is where the
// member's header lies in the archive; it moves on past the member's data,
// to the next header.
FileEntry member_entry(const ArcHeader& record, uint32_t& archive_offset);
