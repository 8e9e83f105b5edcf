// Marks and running totals, wildcard tagging and retagging.
#include "core/tagging.h"

#include "core/console.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "core/commands.h"
#include "platform/dos.h"

namespace {

// What a retag line says it does, by mode: untag, tag, retag.
const char* const mode_words[] = {"Untagging", "Tagging", "Retagging"};
// An entry's mark by its tag: none, tagged, processed.
constexpr char TAG_MARKS[] = " *#";

}   // namespace

// A tag above 2 would index past the marks, so it shows as blank.
char tag_mark(const FileEntry& entry) { return TAG_MARKS[entry.tag <= 2 ? entry.tag : 0]; }

void print_tag_totals() {
    scr_printf("  Tagged files = %7ldK (%7ldK).", static_cast<long>(tagged_k2), static_cast<long>(tagged_k1));
}

// The totals cover exactly the entries with tag 1, so they change only when an entry enters or
// leaves that state: tagging a tagged file again adds nothing, and a processed one was already
// taken out.
void set_tag_state(FileEntry& entry, TagMode mode) {
    // Directories are never tagged; the two modes above TAG_PROCESSED still pass.
    if ((entry.attr & ATTR_DIRECTORY) != 0 && mode <= TAG_PROCESSED) return;
    const int32_t k1 = size_in_k(entry.size, 1);
    const int32_t k2 = size_in_k(entry.size, 2);
    const int32_t bytes = static_cast<int32_t>(entry.size);
    if (mode == TAG_TAG && entry.tag != 1) {
        tagged_bytes += bytes;
        tagged_k1 += k1;
        tagged_k2 += k2;
    } else if ((mode == TAG_UNTAG || mode == TAG_PROCESSED || mode == TAG_UNTAG_SILENT) && entry.tag == 1) {
        tagged_bytes -= bytes;
        tagged_k1 -= k1;
        tagged_k2 -= k2;
    }
    if (mode == TAG_UNTAG || mode == TAG_TAG || mode == TAG_SHOW_TOTALS) print_tag_totals();
    switch (mode) {
    case TAG_UNTAG:
    case TAG_UNTAG_SILENT: entry.tag = 0; break;
    case TAG_TAG: entry.tag = 1; break;
    // Only a tagged entry becomes processed; one already at 2 drops to 0.
    case TAG_PROCESSED: entry.tag = entry.tag == 1 ? 2 : 0; break;
    default: break;
    }
    store_put(entry);
}

// `mode` must be 0 to 2, as it also picks the word from mode_words.
void retag(const char* pattern, TagMode mode) {
    // Here TAG_PROCESSED only selects the entries marked '#'; what they receive is an ordinary
    // tag, which counts them in the totals again.
    const TagMode handed_on = mode == TAG_PROCESSED ? TAG_TAG : mode;
    FileEntry entry;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        // An abort keeps the marks already changed.
        if (check_abort() != 0) return;
        const bool selected = (mode == TAG_PROCESSED && entry.tag == 2) ||
                              ((entry.attr & ATTR_DIRECTORY) == 0 && wildcard_match(pattern, entry.name) != 0);
        if (!selected) continue;
        scr_printf("\n%s --> %c: %-8.8s.%3.3s   ", mode_words[mode], drive_mask_text[0], entry.name,
                   entry.name + 8);
        set_tag_state(entry, handed_on);
    }
    scr_newline();
}

void wildcard_tag_command(FileEntry&) {
    char line[READ_LINE_SIZE];
    scr_printf("  Tag what? ");
    if (prompt_line(line) != 0) return;
    TagMode mode = TAG_TAG;
    const char* text = line;
    if (*text == '!') {
        mode = TAG_UNTAG;
        ++text;
    }
    char pattern[11];
    // The result can be ignored because the pattern is filled either way.
    parse_to_fcb(pattern, text);
    retag(pattern, mode);
}

void retag_command(FileEntry&) {
    // Matches no name, so only the entries marked processed are selected.
    static const char no_name[11] = {};
    retag(no_name, TAG_PROCESSED);
}
