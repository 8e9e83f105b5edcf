// FCB names, wildcard matching, path pieces, K sizes, date text and free space.
#include "core/names.h"

#include <cstring>

#include "core/state.h"
#include "core/store.h"
#include "core/text_format.h"
#include "platform/dos.h"
#include "platform/rules/dos_names.h"

namespace {

// Appends the name characters of one part, up to the next dot; returns how
// many it kept and leaves `p` at the dot or the end.
int keep_part(const char*& p, char* out, int width) {
    int n = 0;
    for (; *p != '\0' && *p != '.'; ++p)
        if (dos_name_char(static_cast<unsigned char>(*p)) && n < width) out[n++] = ascii_upper(*p);
    return n;
}

const char* const month_names[13] = {"   ", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}   // namespace

int drive_of_path(const char* path) {
    const char letter = ascii_upper(path[0]);
    if (letter < 'A' || letter > 'Z' || path[1] != ':') return -1;
    return letter - 'A';
}

int parse_to_fcb(char fcb[11], const char* text, int* drive) {
    std::memset(fcb, ' ', 11);
    int result = 0;
    const int typed_drive = drive_of_path(text);
    if (typed_drive >= 0) {
        if (!dos_drive_valid(typed_drive)) result = 1;
        text += 2;
    }
    if (drive != nullptr) *drive = typed_drive;
    parse_fcb_name(fcb, text);
    if (fcb[0] == ' ') result = 1;
    return result;
}

std::string fcb_name_text(const char* fcb) {
    char text[NAME_EXT_SIZE];
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (fcb[i] != ' ') text[n++] = static_cast<char>(fcb[i] & 0x7F);
    if ((fcb[8] & 0x7F) != ' ') {
        text[n++] = '.';
        for (int i = 8; i < 11; ++i)
            if ((fcb[i] & 0x7F) != ' ') text[n++] = static_cast<char>(fcb[i] & 0x7F);
    }
    text[n] = '\0';
    return text;
}

std::string entry_name_text(const FileEntry& entry) { return fcb_name_text(entry.name); }

// Rounds up to whole units: 5000 bytes with unit 2 are two full 2048-byte blocks and a rest, so 4
// + 2 = 6. Zero bytes give 0. Dividing first avoids the overflow that adding to a size near 4 GB
// would cause.
int32_t size_in_k(uint32_t bytes, int unit) {
    const uint32_t u = static_cast<uint32_t>(unit) * 1024;
    return static_cast<int32_t>((bytes / u) * static_cast<uint32_t>(unit) + (bytes % u != 0 ? unit : 0));
}

std::string date_time_text(DosStamp stamp) {
    char text[32];
    const uint16_t time = stamp.time;
    const uint16_t date = stamp.date;
    const int day = date & 0x1F;
    const int month = (date >> 5) & 0x0F;
    const int year = ((date >> 9) + 80) % 100;
    const int hour = time >> 11;
    const int minute = (time >> 5) & 0x3F;
    const int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
    format_text(text, sizeof text, "%2d %3s %02d  %2d:%02d%c", day, month <= 12 ? month_names[month] : "???",
                year, shown, minute, hour < 12 ? 'a' : 'p');
    return text;
}

int last_of_set(const char* set, const char* text) {
    int found = -1;
    for (int i = 0; text[i] != '\0'; ++i)
        if (std::strchr(set, text[i]) != nullptr) found = i;
    return found;
}

// The order of the set decides, not the order in the text: for "*?" and "A?B*" the answer is 3,
// the place of the star.
int any_of_set(const char* set, const char* text) {
    for (; *set != '\0'; ++set) {
        const char* hit = std::strchr(text, *set);
        if (hit != nullptr) return static_cast<int>(hit - text);
    }
    return -1;
}

// Without a separator the -1 plus 1 points at the whole text; after a trailing separator the
// result is an empty string.
const char* last_component(const char* path) { return path + last_of_set(PATH_SEPARATORS, path) + 1; }

void join_path(std::string& dir, const char* name) {
    if (!dir.empty() && std::strchr(PATH_SEPARATORS, dir.back()) == nullptr) dir += '\\';
    dir += name;
}

namespace {

// A path that names a directory by its form alone: a drive, a root, "."
// or one that begins with "..".
bool is_directory_form(const std::string& path) {
    if (path.size() == 2 && drive_of_path(path.c_str()) >= 0) return true;
    if (path.size() == 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    if (path == "\\" || path == "/") return true;
    return path.rfind("..", 0) == 0 || path == ".";
}

}   // namespace

void cut_trailing_separator(std::string& path) {
    if (path.empty() || is_directory_form(path)) return;
    if (path.back() == '\\' || path.back() == '/') path.pop_back();
}

int is_directory(const std::string& path) {
    if (path.empty()) return 0;
    if (is_directory_form(path)) return 1;
    std::string looked_up = path;
    cut_trailing_separator(looked_up);
    // A wildcard never names a directory: a search for "SUB\*.*" would
    // answer with SUB's own "." entry and log the wrong directory.
    if (any_of_set("*?", last_component(looked_up.c_str())) >= 0) return 0;
    DosDirEntry found;
    if (dos_find_first(looked_up.c_str(), ATTR_ANY_ENTRY, found) != DOS_OK) return 0;
    return (found.attr & ATTR_DIRECTORY) != 0 ? 1 : 0;
}

int cut_to_directory(std::string& path) {
    const int directory = is_directory(path);
    cut_trailing_separator(path);
    if (directory == 0) {
        const int cut = last_of_set(PATH_SEPARATORS, path.c_str());
        path.resize(cut < 0 ? 0 : static_cast<size_t>(cut) + 1);
    }
    const int result = is_directory(path);
    cut_trailing_separator(path);
    return result;
}

uint32_t free_space_k(int drive) { return dos_free_space_k(drive); }

void plain_dos_name(const char* stored, char out[NAME_EXT_SIZE]) {
    const char* p = last_component(stored);
    int n = keep_part(p, out, DOS_NAME_PART);
    if (n == 0) {
        std::strcpy(out, "NONAME");
        return;
    }
    if (*p == '.') {
        char ext[DOS_EXT_PART];
        ++p;
        const int e = keep_part(p, ext, DOS_EXT_PART);
        if (e > 0) out[n++] = '.';
        for (int i = 0; i < e; ++i) out[n++] = ext[i];
    }
    out[n] = '\0';
}

void printable_name(const char* stored, char* out, size_t size) {
    size_t n = 0;
    // One byte stays free for the NUL, so size must be at least 1; longer names are cut.
    for (; stored[n] != '\0' && n + 1 < size; ++n) {
        const int low = static_cast<unsigned char>(stored[n]) & 0x7F;
        // The low seven bits are tested because console output strips bit 7: 0x9B would otherwise
        // reach the screen as an Esc. Printable bytes keep bit 7 and show in reverse video.
        out[n] = low < 0x20 || low == 0x7F ? '?' : stored[n];
    }
    out[n] = '\0';
}

namespace {

// One UTF-8 character at `text`: its code point and length, or -1 when the
// bytes there are no valid UTF-8 (a stray continuation, a truncated or
// overlong sequence, a surrogate, or past U+10FFFF).
int32_t decode_utf8(const unsigned char* text, int& length) {
    const unsigned char lead = text[0];
    length = 1;
    if (lead < 0x80) return lead;
    int32_t code;
    int32_t lowest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        code = lead & 0x1F;
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        code = lead & 0x0F;
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        code = lead & 0x07;
        length = 4;
        lowest = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            length = 1;
            return -1;
        }
        code = (code << 6) | (text[i] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        length = 1;
        return -1;
    }
    return code;
}

// Characters a terminal acts on or that change how the text around them
// reads: C0, DEL and C1 controls, the Arabic letter mark, zero-width and
// direction marks, line and paragraph separators, embeddings, overrides
// and isolates, invisible operators, the byte order mark, annotations.
bool is_control(int32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
           (code >= 0xFFF9 && code <= 0xFFFB);
}

// Two for the blocks whose characters a terminal may show two columns
// wide (Hangul jamo, CJK, Hangul syllables, full-width forms, symbols and
// emoji), one for the rest: a name counted too wide only ends sooner.
int columns_of(int32_t code) {
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2600 && code <= 0x27BF) ||
                      (code >= 0x2E80 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3) ||
                      (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE10 && code <= 0xFE6F) ||
                      (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6) ||
                      (code >= 0x1F000 && code <= 0x1FAFF) || (code >= 0x20000 && code <= 0x3FFFD);
    return wide ? 2 : 1;
}

inline constexpr char ELLIPSIS[] = "\xe2\x80\xa6";   // U+2026, one column

}   // namespace

int terminal_name_text(const char* host, int columns, std::string& out) {
    std::string shown;
    int width = 0;
    // Where the name is cut when it does not fit: room kept for the ellipsis.
    size_t cut_at = 0;
    int cut_width = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(host);
    while (*text != 0) {
        int length = 1;
        const int32_t code = decode_utf8(text, length);
        const bool shown_as_is = code >= 0 && !is_control(code);
        const int wide = shown_as_is ? columns_of(code) : 1;
        if (width + wide > columns) {
            out.append(shown, 0, cut_at);
            out += ELLIPSIS;
            return cut_width + 1;
        }
        if (shown_as_is)
            shown.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        else
            shown += '?';
        width += wide;
        if (width <= columns - 1) {
            cut_at = shown.size();
            cut_width = width;
        }
        text += length;
    }
    out += shown;
    return width;
}
