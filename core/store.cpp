// File list store over EMS or conventional memory, EMS driver calls, and
// the memory buffer.
#include "core/store.h"

#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/tagging.h"
#include "platform/dos.h"

// Keeps the file list as raw FileEntry bytes, in EMS or in one conventional block, and owns the
// buffer for file data. acquire_memory has to set store_base before a slot is touched. Calls for
// one entry share current_slot: store_get and store_set_slot choose it, store_put and
// store_put_aliased write to it. Moves, compares and swaps go through whole_list instead and leave
// current_slot alone.
uint8_t* memory_buffer = nullptr;
unsigned memory_buffer_size = 0;
bool ems_in_use = false;

namespace {

inline constexpr uint8_t EMS_STATUS = 0x40;
inline constexpr uint8_t EMS_PAGE_FRAME = 0x41;
inline constexpr uint8_t EMS_ALLOCATE = 0x43;
inline constexpr uint8_t EMS_MAP = 0x44;
inline constexpr uint8_t EMS_DEALLOCATE = 0x45;
inline constexpr int EMS_BUSY = 0x82;
inline constexpr unsigned EMS_PAGE_SIZE = 16384;

bool ems_not_found = true;
uint16_t ems_handle = 0;
uint8_t* store_base = nullptr;   // page frame or conventional block
int current_slot = 0;
uint8_t aliased[MAX_ENTRIES];   // beside the slots, outside EMS
// What each physical page shows, so a page already in place is not mapped
// again: the sort compares slots a million times.
int mapped_logical[2] = {-1, -1};

void map_page(int physical, int logical) {
    if (mapped_logical[physical] == logical) return;
    ems_call(EMS_MAP, static_cast<uint16_t>(logical), ems_handle, static_cast<uint8_t>(physical));
    mapped_logical[physical] = logical;
}

// Makes slot n addressable and returns its bytes.
uint8_t* slot_address(int n) {
    const size_t offset = static_cast<size_t>(n) * sizeof(FileEntry);
    if (!ems_in_use) return store_base + offset;
    // Slot 600 lies at offset 19,200: logical page 1, 2,816 bytes into it. It is reached through
    // physical page 0, so a pointer from here holds only until the next mapping.
    const int logical = static_cast<int>(offset / EMS_PAGE_SIZE);
    map_page(0, logical);
    if (logical == 0) map_page(1, 1);
    return store_base + offset % EMS_PAGE_SIZE;
}

// Maps both pages so the frame shows the whole list in slot order.
uint8_t* whole_list() {
    if (ems_in_use) {
        map_page(0, 0);
        map_page(1, 1);
    }
    return store_base;
}

}   // namespace

// The first call looks for a driver, and each later one does so again until it is found; only this
// search returns -1. After that a busy driver is asked again, and any other error status ends in
// fatal.
long ems_call(uint8_t function, uint16_t bx, uint16_t dx, uint8_t al) {
    if (ems_not_found) {
        if (cpcdos41) return -1;
        uint16_t probe_bx = 0, probe_dx = 0;
        if (ems_interrupt(EMS_STATUS, 0, probe_bx, probe_dx) < 0) return -1;
        ems_not_found = false;
        // The flag is cleared first, so this inner call skips the search. It asks for the status
        // once more, so that an error the probe let through reaches fatal.
        ems_call(EMS_STATUS, 0, 0, 0);
    }
    for (;;) {
        uint16_t out_bx = bx, out_dx = dx;
        const int status = ems_interrupt(function, al, out_bx, out_dx);
        // DX lands in the high half: handle 5 with BX 0 comes back as 50000h, and acquire_memory
        // shifts it down again.
        if (status == 0) return static_cast<long>((static_cast<uint32_t>(out_dx) << 16) | out_bx);
        if (status == EMS_BUSY) continue;
        fatal(ERR_EMS, status);
    }
}

void ems_reset_detection() { ems_not_found = true; }

void store_get(FileEntry& entry, int n) {
    std::memcpy(&entry, slot_address(n), sizeof entry);
    current_slot = n;
}

// Writes to the slot last chosen, so a store_get of another entry in between would redirect the
// write.
void store_put(const FileEntry& entry) { std::memcpy(slot_address(current_slot), &entry, sizeof entry); }

void store_set_slot(int n) { current_slot = n; }

void store_put_aliased(uint8_t listed_aliased) { aliased[current_slot] = listed_aliased; }

uint8_t store_aliased(int n) { return aliased[n]; }

void store_move(int to, int from, int count) {
    uint8_t* base = whole_list();
    if (to <= from || to >= from + count) {
        // Slot by slot in ascending order moves the block as a whole.
        std::memmove(base + static_cast<size_t>(to) * sizeof(FileEntry),
                     base + static_cast<size_t>(from) * sizeof(FileEntry), static_cast<size_t>(count) * sizeof(FileEntry));
        std::memmove(aliased + to, aliased + from, static_cast<size_t>(count));
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::memmove(base + static_cast<size_t>(to + i) * sizeof(FileEntry),
                     base + static_cast<size_t>(from + i) * sizeof(FileEntry), sizeof(FileEntry));
        aliased[to + i] = aliased[from + i];
    }
}

int store_compare_names(int a, int b) {
    const uint8_t* base = whole_list();
    const int order = std::memcmp(base + static_cast<size_t>(a) * sizeof(FileEntry),
                                  base + static_cast<size_t>(b) * sizeof(FileEntry), 11);
    // memcmp promises only a sign, so the result is brought to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void store_swap(int a, int b) {
    // Both slots must be addressable at once. Slots 10 and 700 lie in different pages, and two
    // slot_address calls would map the second page over the first.
    uint8_t* base = whole_list();
    uint8_t held[sizeof(FileEntry)];
    uint8_t* pa = base + static_cast<size_t>(a) * sizeof(FileEntry);
    uint8_t* pb = base + static_cast<size_t>(b) * sizeof(FileEntry);
    std::memcpy(held, pa, sizeof held);
    std::memcpy(pa, pb, sizeof held);
    std::memcpy(pb, held, sizeof held);
    std::swap(aliased[a], aliased[b]);
}

FileEntry listed_entry(const DosDirEntry& found) {
    // Zeroed first, so the mark and the fields for archive members start at 0.
    FileEntry entry{};
    std::memcpy(entry.name, found.fcb, sizeof entry.name);
    entry.attr = found.attr;
    entry.size = found.size;
    entry.time = found.time;
    entry.date = found.date;
    return entry;
}

void store_add_file(const char* path) {
    DosDirEntry found;
    if (dos_find_first(path, ATTR_ANY_ENTRY, found) != DOS_OK) return;
    if (entry_count >= MAX_ENTRIES) return;
    const FileEntry fresh = listed_entry(found);
    // The search and the write below both move current_slot. It is put back at the end, so a
    // caller's later store_put still reaches the caller's own entry.
    const int remembered = current_slot;
    int slot = 0;
    FileEntry listed;
    for (; slot < entry_count; ++slot) {
        store_get(listed, slot);
        if (wildcard_match(fresh.name, listed.name)) break;
    }
    // The totals keep counting what the list shows: an entry replaced takes
    // its mark out of the tag totals and its size out of the directory's,
    // and the fresh entry's size goes in.
    if (slot < entry_count) {
        // set_tag_state writes back with store_put, and the search has left current_slot on this
        // very entry. It must run before the fresh entry overwrites the slot, while the old mark
        // and size are still at hand.
        set_tag_state(listed, TAG_UNTAG_SILENT);
        dir_total_k -= size_in_k(listed.size, 2);
    }
    dir_total_k += size_in_k(found.size, 2);
    store_set_slot(slot);
    store_put(fresh);
    store_put_aliased(found.aliased);
    current_slot = remembered;
    if (slot == entry_count) ++entry_count;
}

// With 1 it gets the list store and the buffer; with another value only the buffer, and the list
// store must already exist. Lacking either one is fatal.
void acquire_memory(int include_list) {
    if (include_list == 1) {
        const long frame = ems_call(EMS_PAGE_FRAME, 0, 0, 0);
        if (frame != -1) {
            // An EMS page is 1,024 paragraphs, so 2049 / 1024 asks for two pages.
            const long allocated = ems_call(EMS_ALLOCATE, STORE_PARAGRAPHS / 1024, 0, 0);
            ems_handle = static_cast<uint16_t>(allocated >> 16);
            store_base = ems_page_frame();
            ems_in_use = true;
            // What the cache remembers belongs to an earlier handle; -1 equals no logical page, so
            // the next access maps afresh.
            mapped_logical[0] = mapped_logical[1] = -1;
        } else {
            ems_in_use = false;
            store_base = static_cast<uint8_t*>(dos_alloc(STORE_PARAGRAPHS * 16));
        }
    }
    size_t largest = 0;
    memory_buffer = static_cast<uint8_t*>(dos_alloc(BUFFER_PARAGRAPHS * 16, &largest));
    memory_buffer_size = memory_buffer != nullptr ? BUFFER_PARAGRAPHS * 16 : 0;
    if (memory_buffer == nullptr && largest >= 16) {
        // Second try with the largest block reported, cut to whole paragraphs: 1,000 bytes give 62
        // paragraphs, or 992 bytes. Readers must therefore go by memory_buffer_size, not by the
        // full size.
        const size_t paragraphs = largest / 16;
        memory_buffer = static_cast<uint8_t*>(dos_alloc(paragraphs * 16));
        if (memory_buffer != nullptr) memory_buffer_size = static_cast<unsigned>(paragraphs * 16);
    }
    if (memory_buffer_size == 0 || store_base == nullptr) fatal(ERR_NO_MEMORY);
}

void release_memory(int include_list) {
    if (include_list == 1) {
        // ems_in_use tells which kind of memory store_base points to, so it is cleared only after
        // the release.
        if (ems_in_use)
            ems_call(EMS_DEALLOCATE, 0, ems_handle, 0);
        else
            dos_free(store_base);
        store_base = nullptr;
        ems_in_use = false;
    }
    dos_free(memory_buffer);
    memory_buffer = nullptr;
    memory_buffer_size = 0;
}
