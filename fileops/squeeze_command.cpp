// 'Q': squeeze or unsqueeze every tagged file into a directory, and the two
// per-file actions: the squeezed copy with its date and time trailer, and
// the squeezed file restored under its stored name.
#include "fileops/squeeze_command.h"

#include <cstring>
#include <string>

#include "core/buffer_io.h"
#include "core/commands.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/progress.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "fileops/copy.h"
#include "fileops/copy_commands.h"
#include "fileops/held_directory.h"
#include "fileops/output_file.h"
#include "platform/dos.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"

namespace {

constexpr char BACK11[] = "\b\b\b\b\b\b\b\b\b\b\b";
constexpr char BACK13[] = "\b\b\b\b\b\b\b\b\b\b\b\b\b";

// The squeezer's and the unsqueezer's state, one file at a time.
SqEncoder encoder;
UsqDecoder decoder;

// The source file of an action, open for reading until the action is done
// with it, and closed on every way out, an abandoned command included.
class SourceFile {
public:
    explicit SourceFile(int handle) : handle_(handle) {}
    ~SourceFile() { close(); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    void close() {
        if (handle_ >= 0) dos_close(handle_);
        handle_ = -1;
    }

private:
    int handle_;
};

void untag_silently(const FileEntry& entry) {
    FileEntry listed = entry;
    set_tag_state(listed, TAG_UNTAG_SILENT);
}

// A file that is not squeezed (or would not shrink): copied unchanged under
// its own name `source`, or, when the destination is the directory being
// shown, only untagged.
void pass_through(const FileEntry& entry, const char* dest_dir, int dest_is_current, const char* source) {
    std::string path = dest_dir;
    join_path(path, source);
    // A destination that is the source itself is never copied onto.
    if (dest_is_current == 0 && dos_same_file(path.c_str(), source) == 0) {
        copy_file(entry, path.c_str(), 0);
        return;
    }
    untag_silently(entry);
}

// An output that would be the file being read is not written: reported,
// and the source only untagged.
void refuse_onto_source(const FileEntry& entry, const std::string& path) {
    warn(ERR_NOT_COPIED, path.c_str());
    untag_silently(entry);
}

// The drive letter for "Insufficient space" after (un)squeezing: the
// destination's, else the logged drive's.
int dest_letter(const char* dest_dir) {
    if (drive_of_path(dest_dir) >= 0) return dest_dir[0];
    return drive_mask_text.empty() ? 'A' + current_drive : drive_mask_text[0];
}

// Percent saved as a 16-bit number. Sources below 100 bytes take the exact
// ratio, as S / 100 is 0 for them.
int reduction_percent(int32_t source, int32_t squeezed) {
    const int32_t saved = source - squeezed;
    const int32_t percent = source >= 100 ? saved / (source / 100) : saved * 100 / source;
    return static_cast<int16_t>(percent);
}

// The date and time trailer after the data. The decoder's last refill may
// already have taken its first byte 77h: then the next byte is FFh.
int read_trailer(ByteReader& in, DosStamp& stamp) {
    const int first = read_member_byte(in);
    if (first < 0) return 0;
    int magic = SQ_TRAILER_MAGIC;
    if (first != (SQ_TRAILER_MAGIC >> 8)) {
        const int high = read_member_byte(in);
        if (high < 0) return 0;
        magic = first | high << 8;
    }
    int words[3];
    for (int& word : words) {
        const int low = read_member_byte(in);
        const int high = low < 0 ? -1 : read_member_byte(in);
        if (high < 0) return 0;
        word = low | high << 8;
    }
    if (magic != SQ_TRAILER_MAGIC) return 0;
    if (words[2] != ((magic + words[0] + words[1]) & 0xFFFF)) return 0;
    stamp.date = static_cast<uint16_t>(words[0]);
    stamp.time = static_cast<uint16_t>(words[1]);
    return 1;
}

void squeeze_tagged(const FileEntry& entry, const char* directory, int dest_is_current) {
    show_mass_line("SQ/USQ", entry, directory);
    squeeze_file(entry, directory, dest_is_current);
}

void unsqueeze_tagged(const FileEntry& entry, const char* directory, int dest_is_current) {
    show_mass_line("SQ/USQ", entry, directory);
    unsqueeze_file(entry, directory, dest_is_current);
}

}   // namespace

void squeeze_command(FileEntry&) {
    // Held from the first question on; mass_apply holds it on.
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("  Squeeze or Unsqueeze? ");
    const int key = read_answer_key();
    if (key == 'S') mass_apply(squeeze_tagged, MASS_ANY_DIRECTORY);
    if (key == 'U') mass_apply(unsqueeze_tagged, MASS_ANY_DIRECTORY);
}

void squeeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current) {
    const std::string name = entry_name_text(entry);
    // The whole memory buffer is the input area of the first pass.
    InputArea in = input_area(must_open(name.c_str(), 0), memory_buffer_size);
    SourceFile source(in.in_handle);

    uint8_t first[2] = {0, 0};
    dos_read(in.in_handle, first, 2);
    if ((first[0] | first[1] << 8) == SQ_MAGIC) {
        source.close();
        pass_through(entry, dest_dir, dest_is_current, name.c_str());
        return;
    }

    JobProgress job(static_cast<uint64_t>(dos_file_length(in.in_handle)));
    scr_printf(" Scanning...");
    dos_seek(in.in_handle, 0, 0);
    sq_count_symbols(encoder, in);
    if (in.read_failed) {
        // A code built from part of the file would squeeze only that part.
        warn(ERR_CANT_READ, name.c_str());
        return;
    }
    scr_printf("%sAnalyzing...", BACK11);
    const long estimate = sq_analyze(encoder);
    if (static_cast<int32_t>(estimate) >= static_cast<int32_t>(entry.size)) {
        scr_printf("%s%-15s", BACK13, "");
        source.close();
        pass_through(entry, dest_dir, dest_is_current, name.c_str());
        return;
    }

    char out_name[NAME_EXT_SIZE];
    sq_output_name(name.c_str(), out_name);
    std::string path = dest_dir;
    join_path(path, out_name);
    // A name whose extension already has Q second squeezes onto itself.
    if (dos_same_file(path.c_str(), name.c_str()) != 0) {
        scr_printf("%s%-15s", BACK13, "");
        refuse_onto_source(entry, path);
        return;
    }
    const int letter = dest_letter(dest_dir);
    OutputFile out(path.c_str());
    std::string shown = "(";
    shown += out_name;
    shown += ')';
    scr_printf("%s%-15s", BACK13, shown.c_str());

    // The second pass reuses the bytes in memory when the first read took
    // the whole file into less than half the buffer.
    if (in.in_limit < memory_buffer_size / 2 && in.in_limit == entry.size) {
        in.in_pos = 0;
    } else {
        in.in_limit = static_cast<uint16_t>(stream_split(memory_buffer_size));
        in.in_pos = IN_EMPTY;
        dos_seek(in.in_handle, 0, 0);
    }
    OutputArea area = output_area(in.in_limit, memory_buffer_size);

    job.new_pass();
    const SqEncodeResult r = sq_encode_all(encoder, in, area, out.handle(), name.c_str());
    if (r == SQ_WRITE_FAILED) out.abandon_write_failed(letter);
    if (in.read_failed) {
        out.discard();
        warn(ERR_CANT_READ, name.c_str());
        return;
    }
    if (r == SQ_SOURCE_CHANGED) {
        // The source read back otherwise than in the first pass.
        out.discard();
        warn(ERR_CRC_FAILED);
        return;
    }
    const uint16_t check = static_cast<uint16_t>(SQ_TRAILER_MAGIC + entry.date + entry.time);
    // clang-format off
    const uint8_t trailer[SQ_TRAILER_SIZE] = {
        SQ_TRAILER_MAGIC & 0xFF, SQ_TRAILER_MAGIC >> 8,
        static_cast<uint8_t>(entry.date & 0xFF), static_cast<uint8_t>(entry.date >> 8),
        static_cast<uint8_t>(entry.time & 0xFF), static_cast<uint8_t>(entry.time >> 8),
        static_cast<uint8_t>(check & 0xFF), static_cast<uint8_t>(check >> 8),
    };
    // clang-format on
    if (dos_write(out.handle(), trailer, SQ_TRAILER_SIZE) != SQ_TRAILER_SIZE) out.abandon_write_failed(letter);
    const int64_t squeezed = dos_seek(out.handle(), 0, 2);
    out.commit(ATTR_ARCHIVE);
    scr_printf(" %d%% reduction",
               reduction_percent(static_cast<int32_t>(entry.size), static_cast<int32_t>(squeezed)));
    if (dest_is_current != 0) store_add_file(path.c_str());
}

void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current) {
    const std::string source = entry_name_text(entry);
    const unsigned split = stream_split(memory_buffer_size);
    InputArea in = input_area(must_open(source.c_str(), 0), split);
    SourceFile source_file(in.in_handle);
    JobProgress job(static_cast<uint64_t>(dos_file_length(in.in_handle)));
    OutputArea area = output_area(split, memory_buffer_size);
    ByteReader reader = file_reader(in);

    SqHeader header;
    SqHeaderInfo info;
    if (sq_read_header(decoder, reader, SQ_FILE_HEADER, &header, &info) != SQ_HEADER_OK) {
        source_file.close();
        // A header cut short by a read error says nothing about the file.
        if (reader_failed(reader))
            warn(ERR_CANT_READ, source.c_str());
        else
            pass_through(entry, dest_dir, dest_is_current, source.c_str());
        return;
    }

    // The stored name is outside data: only its plain DOS form names a file.
    char name[NAME_EXT_SIZE];
    plain_dos_name(info.name, name);
    std::string path = dest_dir;
    join_path(path, name);
    scr_printf("(%s)", name);
    // A stored name that is the squeezed file's own would overwrite the
    // file being read.
    if (dos_same_file(path.c_str(), source.c_str()) != 0) {
        refuse_onto_source(entry, path);
        return;
    }
    OutputFile out(path.c_str());
    const UsqResult r = usq_decode_all(decoder, area, out.handle(), info.checksum);
    if (r == USQ_WRITE_FAILED) out.abandon_write_failed(dest_letter(dest_dir));
    DosStamp stamp;
    if (r == USQ_DONE && read_trailer(reader, stamp) != 0) {
        if (TerminalType == 1) {
            uint8_t first = 0;
            dos_seek(out.handle(), 0, 0);
            dos_read(out.handle(), &first, 1);
        }
        dos_set_file_time(out.handle(), stamp);
    }
    if (reader_failed(reader)) {
        // The data, or its trailer, ended by a read error: no output.
        out.discard();
        warn(ERR_CANT_READ, source.c_str());
        return;
    }
    // A checksum that differs is a warning: the output stays.
    if (r == USQ_CHECKSUM_DIFFERS) warn(ERR_CRC_FAILED);
    out.commit(ATTR_ARCHIVE);
    if (dest_is_current != 0) store_add_file(path.c_str());
}
