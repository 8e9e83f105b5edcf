// The zoom listing: what the zoom makes of the member headers of an
// archive, their lines and totals on the screen and their entries in the
// file list.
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

// Lists the members of the archive open as `handle` (`archive_name` names
// it in messages) under the listing's heading, with the totals after them,
// and fills slots 0..n-1 of the store with their entries; returns n, at
// most ARC_MAX_MEMBERS.
int list_members(int handle, const char* archive_name);
