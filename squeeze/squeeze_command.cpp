// 'Q': squeeze or unsqueeze every tagged file into a directory, and the
// two per-file actions of its mass loop: the squeezed copy with its date and
// time trailer, and the file restored under its stored name.
#include "squeeze/squeeze_command.h"

#include <cctype>
#include <string>

#include "core/commands.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "fileops/copy.h"
#include "fileops/copy_commands.h"
#include "platform/dos.h"
#include "squeeze/buffer_io.h"
#include "squeeze/sq_format.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"

namespace {

// Printed before a 15-column field, it steps back far enough for that field to cover the 12
// characters of " Scanning...".
constexpr char BACK13[] = "\b\b\b\b\b\b\b\b\b\b\b\b\b";

// The drive letter for "Insufficient space": the destination's, else the
// logged drive's.
int dest_letter(const char* dest_dir) {
    // The test of the first character keeps an empty dest_dir from being read past its terminator.
    if (dest_dir[0] != '\0' && dest_dir[1] == ':') return dest_dir[0];
    return drive_mask_text.empty() ? 'A' + current_drive : drive_mask_text[0];
}

// abandon does not return, so whatever the caller holds open or has half written must be closed
// and deleted before this call. The letter may be in either case: 'c' becomes drive 2 for the free
// space figure.
[[noreturn]] void report_no_space(int letter) {
    abandon(ERR_INSUFFICIENT_SPACE, letter, static_cast<int>(free_space_k(std::toupper(letter) - 'A')));
}

// Percent saved as a 16-bit number. Sources below 100 bytes take the exact
// ratio, as S / 100 is 0 for them.
int reduction_percent(int32_t source, int32_t squeezed) {
    // Source must not be 0, or the second branch divides by zero; squeeze_file passes an empty
    // file through before it gets here, given an estimate of 0 or more. Dividing source by 100
    // first keeps large files from overflowing 32 bits: 2000 squeezed to 1500 gives 500 / 20 = 25.
    const int32_t saved = source - squeezed;
    const int32_t percent = source >= 100 ? saved / (source / 100) : saved * 100 / source;
    return static_cast<int16_t>(percent);
}

// The date and time trailer after the data. The decoder's last refill may
// already have taken its first byte 77h: then the next byte is FFh.
int read_trailer(uint16_t& date, uint16_t& time) {
    // Reads on from where the decoder stopped, so it must run after usq_decode_all and before
    // in_handle is closed. Returns 1 for a valid trailer; otherwise date and time are left as the
    // caller set them.
    const int first = buf_getc();
    if (first < 0) return 0;
    int magic = SQ_TRAILER_MAGIC;
    if (first != (SQ_TRAILER_MAGIC >> 8)) {
        const int high = buf_getc();
        if (high < 0) return 0;
        magic = first | high << 8;
    }
    int words[3];
    for (int& word : words) {
        const int low = buf_getc();
        // A failed low byte makes high negative too, so the one test below covers an end of input
        // at either byte.
        const int high = low < 0 ? -1 : buf_getc();
        if (high < 0) return 0;
        word = low | high << 8;
    }
    if (magic != SQ_TRAILER_MAGIC) return 0;
    // The stored check is the 16-bit sum of magic, date and time, carries dropped: FF77h + 5821h +
    // 6000h = 1B798h, kept as B798h.
    if (words[2] != ((magic + words[0] + words[1]) & 0xFFFF)) return 0;
    date = static_cast<uint16_t>(words[0]);
    time = static_cast<uint16_t>(words[1]);
    return 1;
}

int drive_of_letter(int letter) { return std::toupper(letter) - 'A'; }

}  // namespace

void squeeze_command(FileEntry&) {
    scr_printf("  Squeeze or Unsqueeze? ");
    const int key = read_answer_key();
    if (key == 'S') mass_apply(MASS_SQUEEZE);
    // Any key other than S or U leaves the files untouched.
    if (key == 'U') mass_apply(MASS_UNSQUEEZE);
}

void sq_pass_through(const FileEntry& entry, const char* dest_dir, int dest_is_current, const char* source) {
    std::string path = dest_dir;
    join_path(path, source);
    // A destination that is the source itself is never copied onto.
    if (dest_is_current == 0 && dos_same_file(path.c_str(), source) == 0) {
        copy_file(entry, path.c_str(), 0);
        return;
    }
    // entry is const, so set_tag_state is handed a local copy.
    FileEntry listed = entry;
    set_tag_state(listed, TAG_UNTAG_SILENT);
}

void squeeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current) {
    const std::string name = entry_name_text(entry);
    in_handle = must_open(name.c_str(), 0);
    in_limit = static_cast<uint16_t>(memory_buffer_size);
    in_pos = IN_EMPTY;

    // The zeros stand for bytes that a file shorter than two bytes cannot supply, so the
    // comparison never sees uninitialized memory.
    uint8_t first[2] = {0, 0};
    dos_read(in_handle, first, 2);
    if ((first[0] | first[1] << 8) == SQ_MAGIC) {
        dos_close(in_handle);
        sq_pass_through(entry, dest_dir, dest_is_current, name.c_str());
        return;
    }

    // This state is shared between files, so it is reset for each one before the scan feeds it.
    // The seek is needed because the magic test has already moved the file position by two bytes.
    sq.checksum = 0;
    sq.rle_state = RLE_START;
    scr_printf(" Scanning...");
    dos_seek(in_handle, 0, 0);
    const long estimate = sq_analyze();
    // An estimate equal to the size counts as no gain, so a 500-byte file estimated at 500 is
    // passed through. The handle is closed first, as sq_pass_through works from the name.
    if (static_cast<int32_t>(estimate) >= static_cast<int32_t>(entry.size)) {
        scr_printf("%s%-15s", BACK13, "");
        dos_close(in_handle);
        sq_pass_through(entry, dest_dir, dest_is_current, name.c_str());
        return;
    }

    char out_name[SQ_PLAIN_NAME_SIZE];
    sq_output_name(name.c_str(), out_name);
    std::string path = dest_dir;
    join_path(path, out_name);
    // A name whose extension already has Q second squeezes onto itself.
    if (dos_same_file(path.c_str(), name.c_str()) != 0) {
        scr_printf("%s%-15s", BACK13, "");
        dos_close(in_handle);
        warn(ERR_NOT_COPIED, path.c_str());
        FileEntry listed = entry;
        set_tag_state(listed, TAG_UNTAG_SILENT);
        return;
    }
    int out = -1;
    // Until must_create succeeds, the input is the only thing to release; the partial file is not
    // registered yet.
    try {
        out = must_create(path.c_str());
    } catch (const CommandAbandoned&) {
        dos_close(in_handle);
        throw;
    }
    dos_register_partial(path.c_str());
    std::string shown = "(";
    shown += out_name;
    shown += ')';
    scr_printf("%s%-15s", BACK13, shown.c_str());

    // The second pass reuses the bytes in memory when the first read took the
    // whole file into less than half the buffer.
    if (in_limit < memory_buffer_size / 2 && in_limit == entry.size) {
        in_pos = 0;
    } else {
        in_limit = static_cast<uint16_t>(memory_buffer_size / 2);
        in_pos = IN_EMPTY;
        dos_seek(in_handle, 0, 0);
    }
    // Input and output share one buffer, the output area starting where the input ends. With a
    // 60000-byte buffer, a 20000-byte file kept in memory leaves 20000..60000 for output;
    // otherwise the split is at 30000.
    out_start = out_pos = in_limit;
    out_end = static_cast<uint16_t>(memory_buffer_size);

    // Every failure after the registration above must go through here, and before report_no_space,
    // which never comes back. The output is closed before it is deleted.
    const auto discard = [&] {
        dos_close(in_handle);
        dos_close(out);
        dos_delete(path.c_str());
        dos_unregister_partial();
    };
    const int r = sq_encode_all(out, name.c_str());
    if (r == 2) {
        discard();
        report_no_space(dest_letter(dest_dir));
    }
    // Unlike a full disk, this ends only the current file: its output is removed and the function
    // returns normally.
    if (r == 1) {
        discard();
        warn(ERR_CRC_FAILED);
        return;
    }

    const uint16_t check = static_cast<uint16_t>(SQ_TRAILER_MAGIC + entry.date + entry.time);
    const uint8_t trailer[SQ_TRAILER_SIZE] = {
        SQ_TRAILER_MAGIC & 0xFF, SQ_TRAILER_MAGIC >> 8,
        static_cast<uint8_t>(entry.date & 0xFF), static_cast<uint8_t>(entry.date >> 8),
        static_cast<uint8_t>(entry.time & 0xFF), static_cast<uint8_t>(entry.time >> 8),
        static_cast<uint8_t>(check & 0xFF), static_cast<uint8_t>(check >> 8),
    };
    if (dos_write(out, trailer, SQ_TRAILER_SIZE) != SQ_TRAILER_SIZE) {
        discard();
        report_no_space(dest_letter(dest_dir));
    }
    // The end position is the output's whole length, so the percentage counts the header and
    // trailer too.
    const int64_t squeezed = dos_seek(out, 0, 2);
    scr_printf(" %d%% reduction",
               reduction_percent(static_cast<int32_t>(entry.size), static_cast<int32_t>(squeezed)));
    dos_close(in_handle);
    dos_close(out);
    dos_unregister_partial();
    if (dest_is_current != 0) store_add_file(path.c_str());
}

void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current) {
    // The buffer is halved between input and output, and this must be set before sq_read_header
    // starts reading through it.
    in_limit = out_start = out_pos = static_cast<uint16_t>(memory_buffer_size / 2);
    out_end = static_cast<uint16_t>(memory_buffer_size);
    in_pos = IN_EMPTY;
    const std::string source = entry_name_text(entry);
    in_handle = must_open(source.c_str(), 0);

    // info.name points into header and the decoder walks header's nodes, so header must outlive
    // the decoding.
    SqHeader header;
    SqHeaderInfo info;
    // Any nonzero result lands here, so a file with a damaged header is copied unchanged just like
    // one that was never squeezed.
    if (sq_read_header(&header, &info) != 0) {
        dos_close(in_handle);
        sq_pass_through(entry, dest_dir, dest_is_current, source.c_str());
        return;
    }

    std::string path = dest_dir;
    join_path(path, info.name);
    scr_printf("(%s)", info.name);
    // A stored name that is the squeezed file's own would overwrite the
    // file being read.
    if (dos_same_file(path.c_str(), source.c_str()) != 0) {
        dos_close(in_handle);
        warn(ERR_NOT_COPIED, path.c_str());
        FileEntry listed = entry;
        set_tag_state(listed, TAG_UNTAG_SILENT);
        return;
    }
    int out = -1;
    try {
        out = must_create(path.c_str());
    } catch (const CommandAbandoned&) {
        dos_close(in_handle);
        throw;
    }
    dos_register_partial(path.c_str());

    const int r = usq_decode_all(out, info.checksum);
    if (r == 2) {
        dos_close(in_handle);
        dos_close(out);
        dos_delete(path.c_str());
        dos_unregister_partial();
        const int letter = path.size() > 1 && path[1] == ':' ? path[0] : 'A' + current_drive;
        abandon(ERR_INSUFFICIENT_SPACE, letter, static_cast<int>(free_space_k(drive_of_letter(letter))));
    }
    // The trailer is looked for only after the checksum matched; without a valid one, the output's
    // time is not set here.
    if (r == 0) {
        uint16_t date = 0;
        uint16_t time = 0;
        if (read_trailer(date, time) != 0) {
            if (TerminalType == 1) {
                uint8_t first = 0;
                dos_seek(out, 0, 0);
                dos_read(out, &first, 1);
            }
            dos_set_file_time(out, time, date);
        }
    }
    // After a checksum mismatch the output is kept, and listed if its directory is shown; only a
    // failed write deletes it.
    if (r == 1) warn(ERR_CRC_FAILED);
    dos_close(in_handle);
    dos_close(out);
    dos_unregister_partial();
    if (dest_is_current != 0) store_add_file(path.c_str());
}
