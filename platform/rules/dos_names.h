// The DOS rules for names, apart from any host: DOS names and their FCB
// form, typed text cut to it as the FCB parser does, the case rules that
// make two names collide, and the VFAT-style aliases with their numbering.
// Nothing here includes a host header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ascii.h"

// ---- DOS names -------------------------------------------------------------

// A DOS name is up to 8 name characters and up to 3 of extension.
inline constexpr int DOS_NAME_PART = 8;
inline constexpr int DOS_EXT_PART = 3;
// Characters that a DOS file name may hold besides letters and digits.
inline constexpr char DOS_NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

// A name with '?' or '*' is a pattern, never the name of one entry.
inline bool has_wildcard(const std::string& name) { return name.find_first_of("?*") != std::string::npos; }
// A letter, a digit or one of DOS_NAME_PUNCTUATION.
bool dos_name_char(unsigned char c);
// 1 to 8 name characters, optionally '.' and 1 to 3 extension characters.
bool is_dos_name(std::string_view host);
// What the naming rules ask of a host name, found in one pass over it:
// whether it is a DOS name, holds an upper-case letter, holds a '~'.
inline constexpr uint8_t NAME_IS_DOS = 0x01;
inline constexpr uint8_t NAME_HAS_UPPER = 0x02;
inline constexpr uint8_t NAME_HAS_TILDE = 0x04;
uint8_t name_traits(std::string_view host);
// NAME.EXT -> 11-character FCB form, space padded.
void shown_to_fcb(const std::string& shown, char fcb[11]);
// Cuts a typed name to DOS form as the FCB parser does: the name up to the
// first dot (8 characters kept), the extension up to the next dot (3
// kept); a blank ends the name. With `wild`, '*' fills its part with '?'
// and '?' is kept. Returns false for an empty name or a refused character.
bool cut_to_fcb(const std::string& typed, char fcb[11], bool wild);
// FCB form -> NAME.EXT without padding.
std::string fcb_to_shown(const char fcb[11]);
// Fills the FCB name `fcb` (blank already) from typed text as the DOS
// parser of file names does: each part ends at a character that ends a
// name in typed text (a control character or one of ":.;,=+ \t/\\\"[]<>|"),
// keeps its first 8 or 3 characters upper-cased, and takes '*' as '?' to
// its end; the extension follows a dot.
void parse_fcb_name(char fcb[11], const char* text);
// 1 when the FCB name `name` (bit 7 of each character, the list's mark,
// left out) fits the FCB pattern `pattern`, whose '?' fits any character.
int wildcard_match(const char* pattern, const char* name);

// FNV-1a of the upper-cased name: names that upper-case alike hash alike.
uint32_t upper_hash(std::string_view name);
bool has_upper(std::string_view text);
bool same_upper_text(std::string_view a, std::string_view b);
// The FCB form of a host name that is a DOS name: upper-cased, 8 + 3.
void dos_name_fcb(std::string_view name, char fcb[11]);

// The lower-case 8.3 host name for a new entry, or "" when the typed text
// is no valid DOS name.
std::string new_host_name(const std::string& typed);

// ---- Aliases ---------------------------------------------------------------

// The VFAT-style alias: up to six allowed characters of the name part (less
// when the number needs more digits, so it stays 8 + 3), '~', the number,
// and up to three allowed characters after the last dot. alias_base gives
// the name part and `ext`; alias_text the alias with `number`.
std::string alias_base(std::string_view host, std::string& ext);
std::string alias_text(const std::string& base, const std::string& ext, unsigned number);

// Aliases handed out in one host directory during this run, as VFAT keeps
// them on disk: a name keeps its alias while it exists, and an alias once
// handed out goes to no other name, even after its own name went.
struct AliasMemory {
    std::unordered_map<std::string, std::string> alias_of;   // host name -> alias
    std::unordered_set<std::string> handed_out;              // every alias given so far
    // For each "BASE.EXT": every smaller number's alias has been handed out.
    std::unordered_map<std::string, unsigned> first_free;
};

// A new alias for the host name `host` of the directory that `memory` is
// of: from the first number of its base and extension that the memory
// has not handed out, the smallest that no name shows (`shown(text)`) and
// that was never handed out. The memory learns it.
template <class Shown>
std::string fresh_alias(AliasMemory& memory, const std::string& host, Shown&& shown) {
    std::string ext;
    const std::string base = alias_base(host, ext);
    unsigned& first = memory.first_free.try_emplace(base + '.' + ext, 1u).first->second;
    unsigned number = first;
    std::string candidate = alias_text(base, ext, number);
    while (shown(candidate) || memory.handed_out.count(candidate))
        candidate = alias_text(base, ext, ++number);
    memory.alias_of[host] = candidate;
    memory.handed_out.insert(candidate);
    while (memory.handed_out.count(alias_text(base, ext, first)))
        ++first;
    return candidate;
}

// What the aliases of one directory depend on: the names that show an
// alias (no DOS names, case variants of another name, names that had one
// earlier in the run), and the upper-cased host names that have the form
// of an alias ('~'), which no alias may repeat.
struct AliasJob {
    std::vector<std::string> hosts;   // in byte order
    std::vector<std::string> taken;   // sorted
};

// The job, noted name by name (any order); with the directory's `memory`,
// names that had an alias earlier in the run keep needing one.
class AliasJobBuilder {
public:
    explicit AliasJobBuilder(const AliasMemory* memory);
    void note(std::string_view host) { note(host, name_traits(host)); }
    // The same for a name whose name_traits are `traits`.
    void note(std::string_view host, uint8_t traits);
    // A DOS name that another DOS name of the directory upper-cases alike.
    void note_variant(std::string_view host);
    // Two names that upper-case alike differ in case, so one of them holds
    // an upper-case letter: without any, no DOS name has a case variant.
    bool may_collide() const { return upper_; }
    AliasJob finish();

private:
    const AliasMemory* memory_;
    AliasJob job_;
    bool upper_ = false;   // a DOS name holds an upper-case letter
};

// The job for a directory holding `hosts`.
AliasJob alias_job(const std::vector<std::string_view>& hosts, const AliasMemory* memory);
// Gives each name of the job its alias, in byte order: a remembered alias
// stays unless a host name now shows as that text; a name without one
// takes the smallest number that is neither shown nor was handed out, and
// `memory` (nullptr: none is kept) learns it.
void assign_aliases(const AliasJob& job, AliasMemory* memory, std::vector<std::string>& aliases);
