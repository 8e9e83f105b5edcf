// The copy engine: one file of the logged directory copied, or one archive
// member extracted, to a destination name, with the entry's date and time
// and the destination's attributes kept as DOS would.
#include "fileops/copy.h"

#include <cstring>

#include "arc/member.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"

namespace {

// Every kind of entry but a volume label.
inline constexpr uint8_t LOOKUP_ATTRIBUTES = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
inline constexpr int ATTR_UNDETERMINED = 0xFF;
// Bytes moved by one in-kernel copy call: large enough that the calls cost
// nothing next to the data, small enough that a full disk is found early.
inline constexpr size_t KERNEL_CHUNK = 16u << 20;

bool look_up(const char* path, DosDirEntry& found) {
    return dos_find_first(path, LOOKUP_ATTRIBUTES, found) == DOS_OK;
}

uint64_t free_bytes(int drive) { return static_cast<uint64_t>(free_space_k(drive)) * 1024; }

int destination_drive(const char* dest_path) {
    if (dest_path[0] != '\0' && dest_path[1] == ':') return (dest_path[0] & ~0x20) - 'A';
    return current_drive;
}

// A destination being written; whatever ends the copy early removes it, so
// no partial file is ever left under the destination's name.
struct Destination {
    const char* path;
    int handle;
    int source;   // the plain copy's source, -1 in zoom mode
    bool written = true;

    void discard() {
        if (!written) return;
        written = false;
        if (source >= 0) dos_close(source);
        dos_close(handle);
        dos_delete(path);
        dos_unregister_partial();
    }
};

[[noreturn]] void abandon_short_write(Destination& dest, int drive) {
    dest.discard();
    abandon(ERR_INSUFFICIENT_SPACE, 'A' + drive, static_cast<int>(free_space_k(drive)));
}

// A read error is never taken as a length: the partial copy goes.
[[noreturn]] void abandon_read_error(Destination& dest, const char* source_name) {
    dest.discard();
    abandon(ERR_CANT_OPEN, source_name);
}

// The plain copy: the first chunk, already read, from the memory buffer;
// the rest inside the host kernel where it can copy between the two files
// (not across file systems, say), else a memory buffer at a time.
void copy_data(Destination& dest, long chunk, const char* source_name, int drive) {
    bool in_kernel = true;
    for (;;) {
        if (chunk < 0) abandon_read_error(dest, source_name);
        if (dos_write(dest.handle, memory_buffer, static_cast<size_t>(chunk)) != chunk)
            abandon_short_write(dest, drive);
        if (chunk == 0) return;
        while (in_kernel) {
            bool full = false;
            const long copied = dos_copy_chunk(dest.source, dest.handle, KERNEL_CHUNK, full);
            if (full) abandon_short_write(dest, drive);
            if (copied == -2) {
                in_kernel = false;
                break;
            }
            if (copied < 0) abandon_read_error(dest, source_name);
            if (copied == 0) return;
        }
        chunk = dos_read(dest.source, memory_buffer, memory_buffer_size);
    }
}

}  // namespace

int same_file_name(const char* name, const char* dest_path) {
    const char* part = last_component(dest_path);
    for (; *name != '\0' && *part != '\0'; ++name, ++part) {
        const char c = (*part >= 'a' && *part <= 'z') ? static_cast<char>(*part - 'a' + 'A') : *part;
        if (c != *name) return 0;
    }
    return *name == '\0' && *part == '\0' ? 1 : 0;
}

int copy_file(const FileEntry& entry, const char* dest_path, int dest_is_current) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) {
        warn(ERR_COPY_DIRECTORY);
        return 1;
    }
    char source_name[13];
    std::strcpy(source_name, entry_name_text(entry));
    if (dest_is_current != 0 && same_file_name(source_name, dest_path) == 1) return 1;
    // The same file under another spelling, or the archive being read.
    if (zoom_mode == 0 && dos_same_file(source_name, dest_path) == 1) return 1;
    if (zoom_mode != 0 && dos_same_file_handle(archive_handle, dest_path) == 1) return 1;

    const int drive = destination_drive(dest_path);
    int keep_attr = ATTR_UNDETERMINED;
    DosDirEntry existing;
    if (free_bytes(drive) < entry.size && look_up(dest_path, existing)) {
        // Only make room when the copy will fit once the old file is gone;
        // a copy that is refused leaves the old file in place.
        if (free_bytes(drive) + existing.size >= entry.size) {
            keep_attr = existing.attr;
            if ((existing.attr & ATTR_READ_ONLY) != 0) dos_set_attr(dest_path, 0);
            if (dos_delete(dest_path) != DOS_OK) {
                dos_set_attr(dest_path, existing.attr);
                abandon(ERR_CANT_ERASE, dest_path);
            }
        }
    }
    if (free_bytes(drive) < entry.size)
        abandon(ERR_INSUFFICIENT_SPACE, 'A' + drive, static_cast<int>(free_space_k(drive)));

    int source = -1;
    long first_chunk = 0;
    if (zoom_mode == 0) {
        source = must_open(source_name, 0);
        first_chunk = dos_read(source, memory_buffer, memory_buffer_size);
    }
    if (keep_attr == ATTR_UNDETERMINED) keep_attr = look_up(dest_path, existing) ? existing.attr : entry.attr;
    Destination dest{dest_path, must_create(dest_path, zoom_mode == 0 ? source_name : nullptr), source};
    dos_register_partial(dest_path);
    if (TerminalType == 1) dos_set_file_time(dest.handle, {.time = entry.time, .date = entry.date});
    try {
        if (zoom_mode != 0) {
            if (extract_member(dest.handle, entry) == EXTRACT_WRITE_FAILED) abandon_short_write(dest, drive);
        } else {
            copy_data(dest, first_chunk, source_name, drive);
        }
    } catch (const CommandAbandoned&) {
        // A decoder that gave up, or an abort: the partial file goes too.
        dest.discard();
        throw;
    }
    // The host time stamp of the source is kept whole; a member gets its stored one.
    if (zoom_mode == 0)
        dos_copy_file_time(source, dest.handle);
    else
        dos_set_file_time(dest.handle, {.time = entry.time, .date = entry.date});
    if (source >= 0) dos_close(source);
    dos_close(dest.handle);
    dos_unregister_partial();
    dos_set_attr(dest_path, static_cast<uint8_t>(keep_attr | ATTR_ARCHIVE));
    return 0;
}
