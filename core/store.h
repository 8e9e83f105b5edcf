// The file list store: 1024 slots of 32-byte entries in two EMS pages or
// one conventional block, and the memory buffer that streams file data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

// One entry of the file list, exactly 32 bytes; the store compares and
// exchanges entries as raw bytes, so the name comes first.
#pragma pack(push, 1)
struct FileEntry {
    char name[11];          // FCB form: 8 + 3, space padded, no dot
    uint8_t attr;           // DOS attribute bits; 0 for archive members
    uint32_t size;          // bytes; a member's unpacked length
    uint16_t time;          // DOS packed time
    uint16_t date;          // DOS packed date
    uint8_t tag;            // 0 none, 1 tagged '*', 2 processed '#'
    uint8_t method;         // archive members only: stowage method
    uint32_t packed_size;   // archive members only: stored length
    uint32_t data_offset;   // archive members only: offset of the stored data
    uint16_t crc;           // archive members only: CRC-16 of the unpacked data
};
#pragma pack(pop)
static_assert(sizeof(FileEntry) == 32, "the list stores 32-byte entries");

inline constexpr int MAX_ENTRIES = 1024;
inline constexpr int SLOTS_PER_PAGE = 512;            // 16 KB EMS page / 32 bytes
inline constexpr unsigned STORE_PARAGRAPHS = 2049;    // 1024 slots and 16 bytes more
inline constexpr unsigned BUFFER_PARAGRAPHS = 4095;   // 65,520 bytes

void store_get(FileEntry& entry, int n);
void store_put(const FileEntry& entry);
// Beside each slot the store keeps whether the scan or store_add_file found
// the entry under an alias (DosDirEntry::aliased). It moves with its slot
// (store_move, store_swap), so an entry keeps it through sorting, deletions
// and zoom mode, and store_put leaves it alone. A command about to change
// an entry on disk asks that its name still leads there the same way.
void store_put_aliased(uint8_t aliased);   // the current slot's
uint8_t store_aliased(int n);
void store_set_slot(int n);
void store_move(int to, int from, int count);
int store_compare_names(int a, int b);
void store_swap(int a, int b);
void store_add_file(const char* path);
// The list entry of what a directory search found: its FCB name,
// attributes, size, time and date, unmarked.
FileEntry listed_entry(const DosDirEntry& found);

void acquire_memory(int include_list);
void release_memory(int include_list);

// Returns BX with DX as the high half, or -1 when no usable driver exists.
long ems_call(uint8_t function, uint16_t bx, uint16_t dx, uint8_t al);
// For tests: forget the driver so the next call detects it again.
void ems_reset_detection();

extern uint8_t* memory_buffer;
extern unsigned memory_buffer_size;
extern bool ems_in_use;
