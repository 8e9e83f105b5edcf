// The copy engine: one file of the logged directory copied, or one archive
// member extracted, to a destination name, with the entry's date and time
// and the destination's attributes kept as DOS would.
#include "fileops/copy.h"

#include <cstring>

#include "arc/member.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/progress.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/output_file.h"
#include "platform/dos.h"

namespace {

inline constexpr int ATTR_UNDETERMINED = 0xFF;
// Bytes moved by one in-kernel copy call: large enough that the calls cost
// nothing next to the data, small enough that a full disk is found early.
// Every call starts at a multiple of it, which the host copies fastest.
inline constexpr size_t KERNEL_CHUNK = 16u << 20;
// Where keys can be pressed, the keyboard is looked at between chunks, and
// an abort must stop a copy within a tenth of a second, which a chunk of
// this size does where one of KERNEL_CHUNK, sixteen times as much, may not
// on a busy host. The copy is as fast in either size.
inline constexpr size_t INTERACTIVE_KERNEL_CHUNK = 1u << 20;
// Where the kernel cannot copy, the memory buffer carries the data in
// whole pages, so every write starts on a page boundary of the file.
inline constexpr size_t PAGE = 4096;

bool look_up(const char* path, DosDirEntry& found) {
    return dos_find_first(path, ATTR_ANY_ENTRY, found) == DOS_OK;
}

uint64_t free_bytes(int drive) { return static_cast<uint64_t>(free_space_k(drive)) * 1024; }

int destination_drive(const char* dest_path) {
    const int drive = drive_of_path(dest_path);
    return drive >= 0 ? drive : current_drive;
}

// The space check: when the drive lacks room for the entry and an old copy
// under the destination's name would make room, that copy goes first (its
// attributes are kept for the new one). True when it was erased: from then
// on a failure loses it. It goes only when the new copy then surely fits:
// by the drive's count in bytes, and by the blocks the host's file system
// will take for it. A copy that will not surely fit is refused and leaves
// the old file in place.
bool make_room(const FileEntry& entry, const char* dest_path, int drive, int& keep_attr) {
    uint64_t free = free_bytes(drive);
    if (make_room_in_batch(drive, free, entry.size)) free = free_bytes(drive);
    if (free >= entry.size) return false;
    DosDirEntry existing;
    bool erased = false;
    if (look_up(dest_path, existing) && free + existing.size >= entry.size &&
        dos_fits_after_delete(dest_path, entry.size) == 1) {
        keep_attr = existing.attr;
        if ((existing.attr & ATTR_READ_ONLY) != 0) dos_set_attr(dest_path, 0);
        if (dos_delete(dest_path) != DOS_OK) {
            dos_set_attr(dest_path, existing.attr);
            abandon(ERR_CANT_ERASE, dest_path);
        }
        erased = true;
        free = free_bytes(drive);
    }
    if (free < entry.size) abandon(ERR_INSUFFICIENT_SPACE, 'A' + drive, static_cast<int>(free_space_k(drive)));
    return erased;
}

// The plain copy: inside the host kernel from the first byte where it can
// copy between the two files; through the memory buffer elsewhere (across
// file systems, say), and for the rest of a file whose kernel copy failed,
// which then shows whether reading or writing failed. False, with the
// message shown, when the source could not be read to its end: a read
// error is never taken for the end of the file, nor is a source that got
// shorter while it was read taken for whole.
bool copy_data(OutputFile& out, int source, const char* source_name, int drive) {
    // The source was opened just now: at its start, with the length it had.
    const int64_t length = dos_file_length(source);
    const size_t kernel_chunk = console_is_terminal() ? INTERACTIVE_KERNEL_CHUNK : KERNEL_CHUNK;
    int64_t copied = 0;
    long n;
    do {
        bool full = false;
        n = dos_copy_chunk(source, out.handle(), kernel_chunk, full);
        if (full) out.abandon_write_failed('A' + drive);
        if (n > 0) {
            copied += n;
            job_advance(static_cast<uint64_t>(n));
        }
        // A chunk shorter than asked for that reached the length the file
        // had is its end, as a short read is: no call more to be told so.
    } while (n > 0 && !(static_cast<size_t>(n) < kernel_chunk && length > 0 && copied >= length));
    // The kernel copy reached the end it was told of. A file that shows no
    // length (as the host's own information files do) may have bytes that
    // only a read delivers.
    if (n >= 0 && length > 0 && copied >= length) return true;
    const size_t chunk = memory_buffer_size >= PAGE ? memory_buffer_size / PAGE * PAGE : memory_buffer_size;
    for (;;) {
        const long got = dos_read(source, memory_buffer, chunk);
        if (got < 0) {
            warn(ERR_CANT_READ, source_name);
            return false;
        }
        if (got == 0) break;
        if (dos_write(out.handle(), memory_buffer, static_cast<size_t>(got)) != got)
            out.abandon_write_failed('A' + drive);
        copied += got;
        job_advance(static_cast<uint64_t>(got));
    }
    if (copied < length) {
        warn(ERR_SOURCE_SHRANK, source_name);
        return false;
    }
    return true;
}

}   // namespace

int same_file_name(const char* name, const char* dest_path) {
    const char* part = last_component(dest_path);
    for (; *name != '\0' && *part != '\0'; ++name, ++part) {
        if (ascii_upper(*part) != *name) return 0;
    }
    return *name == '\0' && *part == '\0' ? 1 : 0;
}

CopyResult copy_file(const FileEntry& entry, const char* dest_path, int dest_is_current) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) {
        warn(ERR_COPY_DIRECTORY);
        return COPY_REFUSED;
    }
    const std::string source_name_text = entry_name_text(entry);
    const char* const source_name = source_name_text.c_str();
    if (dest_is_current != 0 && same_file_name(source_name, dest_path) == 1) return COPY_REFUSED;
    // The source is opened first, so that the test for the same file under
    // another spelling compares with what is read. One that cannot be
    // opened is compared by name, and its open fails again, with the
    // message, after the space check, where it always did.
    int source = -1;
    if (zoom_mode == ZOOM_OFF && dos_open(source_name, 0, source) != DOS_OK) source = -1;
    const int read_from = zoom_mode != ZOOM_OFF ? archive_handle : source;
    const bool same = read_from >= 0 ? dos_same_file_handle(read_from, dest_path) == 1
                                     : dos_same_file(source_name, dest_path) == 1;
    if (same) {
        if (source >= 0) dos_close(source);
        return COPY_REFUSED;
    }

    const int drive = destination_drive(dest_path);
    int keep_attr = ATTR_UNDETERMINED;
    const bool erased = make_room(entry, dest_path, drive, keep_attr);
    try {
        if (zoom_mode == ZOOM_OFF && source < 0) source = must_open(source_name, 0);
        OutputFile out = zoom_mode == ZOOM_OFF ? OutputFile(dest_path, source) : OutputFile(dest_path);
        if (keep_attr == ATTR_UNDETERMINED) keep_attr = out.replaced_attr() >= 0 ? out.replaced_attr() : entry.attr;
        if (TerminalType == 1) dos_set_file_time(out.handle(), {.time = entry.time, .date = entry.date});
        // The bytes the job reads: the member's packed data, or the file.
        JobProgress job(zoom_mode != ZOOM_OFF ? entry.packed_size : static_cast<uint64_t>(dos_file_length(source)));
        bool whole = true;
        if (zoom_mode != ZOOM_OFF) {
            const ExtractResult r = extract_member(zoom_decoder, out.handle(), entry);
            if (r == EXTRACT_WRITE_FAILED) out.abandon_write_failed('A' + drive);
            if (r == EXTRACT_READ_FAILED) {
                warn(ERR_CANT_READ, source_name);
                whole = false;
            }
            dos_set_file_time(out.handle(), {.time = entry.time, .date = entry.date});
        } else {
            whole = copy_data(out, source, source_name, drive);
            // The host time stamp of the source is kept whole.
            dos_copy_file_time(source, out.handle());
            dos_close(source);
            source = -1;
        }
        if (!whole) {
            // Reported: the rest of a mass copy goes on.
            out.discard();
            if (erased) warn(ERR_OLD_COPY_LOST, dest_path);
            return COPY_FAILED;
        }
        out.commit(static_cast<uint8_t>(keep_attr | ATTR_ARCHIVE));
    } catch (const CommandAbandoned&) {
        // A failed write, a decoder that gave up, an abort: the output went
        // with it; an old copy erased to make room is gone. The source is
        // closed here, as an abort key ends only the job, not the command.
        if (source >= 0) dos_close(source);
        if (erased) warn(ERR_OLD_COPY_LOST, dest_path);
        throw;
    }
    return COPY_DONE;
}
