// The zoom listing: a line for each member header read, the totals, and the
// list entries the zoom loop then shows.
#include "arc/listing.h"

#include <cstdlib>

#include "arc/arc_format.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/store.h"

// The saving factor goes to "%ld" whole, however low it is.
static_assert(sizeof(long) >= sizeof(int64_t));

void print_member_line(const ArcHeader& record) {
    char name[ARC_NAME_SIZE];
    printable_name(record.name, name, sizeof name);
    scr_printf("%-12s  %8ld  %s  %3ld%%  %8ld  %s  %04x\n", name, static_cast<long>(record.length),
               stowage_text(record.method), static_cast<long>(saving_factor(record.packed_size, record.length)),
               static_cast<long>(record.packed_size), date_time_text({.time = record.time, .date = record.date}).c_str(),
               record.crc);
}

FileEntry member_entry(const ArcHeader& record, uint32_t& archive_offset) {
    FileEntry entry{};
    char name[NAME_EXT_SIZE];
    plain_dos_name(record.name, name);
    parse_to_fcb(entry.name, name);
    entry.size = record.length;
    entry.time = record.time;
    entry.date = record.date;
    entry.method = record.method;
    entry.packed_size = record.packed_size;
    archive_offset += arc_header_size(record);
    entry.data_offset = archive_offset;
    archive_offset += record.packed_size;
    entry.crc = record.crc;
    return entry;
}

int list_members(int handle, const char* archive_name) {
    auto* records = static_cast<ArcHeader*>(must_alloc(ARC_MAX_MEMBERS * sizeof(ArcHeader)));
    bool read_failed = false;
    const int n = read_arc_directory(handle, records, read_failed);
    const int follows = n == ARC_MAX_MEMBERS && !read_failed ? arc_member_follows(handle) : 0;
    scr_printf("Name            Length   Stowage    SF  Size now  Date       Time     CRC\n");
    scr_printf("============  ========  ========  ====  ========  =========  ======  ====\n");
    uint32_t offset = 0, length_sum = 0, packed_sum = 0;
    for (int i = 0; i < n; ++i) {
        const ArcHeader& record = records[i];
        print_member_line(record);
        store_set_slot(i);
        store_put(member_entry(record, offset));
        length_sum += record.length;
        packed_sum += record.packed_size;
    }
    scr_printf("        ====  ========            ====  ========\n");
    scr_printf("Total %6ld  %8ld            %3ld%%  %8ld  \n\n", static_cast<long>(n), static_cast<long>(length_sum),
               static_cast<long>(saving_factor(packed_sum, length_sum)), static_cast<long>(packed_sum));
    // As for a directory of more entries than the list holds.
    if (follows == 1) warn(ERR_TOO_MANY_FILES, ARC_MAX_MEMBERS);
    // The members listed are those whose headers were read whole; what
    // lies past the failed read is not taken for the end of the archive.
    if (read_failed || follows < 0) warn(ERR_CANT_READ, archive_name);
    std::free(records);
    return n;
}
