// Fuzz target: a whole archive file. Reads its directory as the zoom does,
// prints every listing line, extracts every member through the copy engine
// (as 'C' does in the zoom) and views it through the pager, and reads it
// once more straight from its byte source, so the header reader, the
// member budget, every decoder, the CRC check and the output handling meet
// damaged input together. Each process has a drive of its own, emptied
// for every run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arc/arc_format.h"
#include "arc/listing.h"
#include "arc/member.h"
#include "core/buffer_io.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/copy.h"
#include "fileops/pager.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"

namespace {

const char ARCHIVE[] = "C:\\FUZZ.ARC";
const char OUTPUT[] = "C:\\OUT.BIN";

const fuzz::ScratchDrives drives("C");

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TOLVANE_EMS", "off", 1);
    fuzz::start_platform();
    current_drive = 2;
    current_dir_text = "C:\\";
    drive_mask_text = "C:*.*";
    zoom_mode = ZOOM_MEMBERS;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_run(drives);
    int handle = -1;
    if (dos_create(ARCHIVE, 0, handle) != DOS_OK) std::abort();
    if (dos_write(handle, data, size) != static_cast<long>(size)) std::abort();
    dos_seek(handle, 0, 0);
    archive_handle = handle;

    static ArcHeader records[ARC_MAX_MEMBERS];
    bool read_failed = false;
    const int n = read_arc_directory(handle, records, read_failed);
    // A file just written reads without a fault.
    if (n < 0 || n > ARC_MAX_MEMBERS || read_failed) std::abort();
    uint32_t offset = 0;
    for (int i = 0; i < n; ++i) {
        const ArcHeader& record = records[i];
        print_member_line(record);
        const FileEntry entry = member_entry(record, offset);
        try {
            select_member(entry);
            copy_file(entry, OUTPUT, 0);
            fuzz::check_no_partial_output(drives);

            select_member(entry);
            console_test_input(std::string(16, ' '));
            page_file(entry, 0);

            select_member(entry);
            InputArea in = input_area(archive_handle, 2048);
            ByteReader reader = member_reader(in);
            member_start(zoom_decoder, entry, reader);
            const ByteSource source = member_source(zoom_decoder);
            for (uint64_t count = 0; source_next(source) >= 0; ++count)
                if (count > (uint64_t{1} << 32)) std::abort();
        } catch (const CommandAbandoned&) {
            std::abort();
        }
    }
    console_test_output();
    dos_close(handle);
    archive_handle = -1;
    return 0;
}
