// Fuzz target: a whole archive file. Reads its directory as the zoom does,
// prints every listing line, and extracts and views every member, so the
// header reader, the member budget, every decoder and the CRC check meet
// damaged input together. Files live in C:\TMP (the host's /tmp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arc/arc_format.h"
#include "arc/member.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/buffer_io.h"
#include "squeeze/sq_format.h"

namespace {

const char ARCHIVE[] = "C:\\TMP\\TVFUZZ.ARC";
const char OUTPUT[] = "C:\\TMP\\TVFUZZ.OUT";

bool ready() {
    static bool done = false;
    if (done) return true;
    std::string error;
    if (platform_init(error) != 0) std::abort();
    acquire_memory(1);
    zoom_mode = 1;
    done = true;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ready();
    int handle = -1;
    if (dos_create(ARCHIVE, 0, handle) != DOS_OK) std::abort();
    if (dos_write(handle, data, size) != static_cast<long>(size)) std::abort();
    dos_seek(handle, 0, 0);
    archive_handle = handle;

    static ArcHeader records[ARC_MAX_MEMBERS];
    const int n = read_arc_directory(handle, records);
    if (n < 0 || n > ARC_MAX_MEMBERS) std::abort();
    uint32_t offset = 0;
    for (int i = 0; i < n; ++i) {
        const ArcHeader& record = records[i];
        print_member_line(record);
        const FileEntry entry = member_entry(record, offset);
        try {
            int out = -1;
            if (dos_create(OUTPUT, 0, out) != DOS_OK) std::abort();
            select_member(entry);
            if (extract_member(out, entry) == EXTRACT_WRITE_FAILED) std::abort();   // /tmp is not full
            dos_close(out);

            select_member(entry);
            InputArea in = input_area(archive_handle, 2048);
            ByteReader reader = member_reader(in);
            SqHeader tree;
            SqHeaderInfo info;
            const ByteSource source = open_member_reader(entry, reader, &tree, &info);
            for (uint64_t count = 0; source_next(source) >= 0; ++count)
                if (count > (uint64_t{1} << 32)) std::abort();
        } catch (const CommandAbandoned&) {
            std::abort();
        }
    }
    dos_close(handle);
    archive_handle = -1;
    return 0;
}
