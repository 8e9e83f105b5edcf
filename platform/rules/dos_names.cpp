// The DOS rules for names: which texts are DOS names, the FCB form and the
// cutting of typed text into it, and the VFAT-style aliases with their
// numbering. Host-neutral: nothing here asks the host anything.
#include "platform/rules/dos_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

// Decides which host names are DOS names, converts names to and from the 11-byte FCB form, and
// makes aliases such as LONGNA~1.TXT for names that need one. For aliases, AliasJobBuilder sorts
// each noted name by its traits into hosts that need an alias and names an alias might clash with;
// alias_job drives it for a list at hand and adds the case variants. Only after finish has sorted
// both lists can assign_aliases number the hosts, because it looks up taken names by binary
// search. An optional AliasMemory carries aliases from one job to the next.
bool has_upper(std::string_view text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

// FNV-1a over the upper-cased bytes, so names that differ only in case hash alike. Different texts
// can share a hash too, which is why variants_among still compares the texts.
uint32_t upper_hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ uint8_t(ascii_upper(c))) * 16777619u;
    return h;
}

// Checks no character and cuts what does not fit, splitting at the first dot: "readme.c" fills
// README, two blanks, C, two blanks. No null ends the 11 bytes.
void dos_name_fcb(std::string_view name, char fcb[11]) {
    memset(fcb, ' ', 11);
    size_t dot = name.find('.');
    size_t n = std::min<size_t>(dot == std::string_view::npos ? name.size() : dot, 8);
    for (size_t i = 0; i < n; ++i)
        fcb[i] = ascii_upper(name[i]);
    if (dot == std::string_view::npos)
        return;
    for (size_t i = 0; i < 3 && dot + 1 + i < name.size(); ++i)
        fcb[8 + i] = ascii_upper(name[dot + 1 + i]);
}

// Leading dots are skipped and the last remaining dot splits off the extension; characters DOS
// does not allow are dropped, not replaced. ".my.long file.html" gives MYLONG and HTM. The base
// can come back empty, and the alias is then just the '~' and its number.
std::string alias_base(std::string_view host, std::string& ext) {
    size_t start = host.find_first_not_of('.');
    std::string_view rest = start == std::string_view::npos ? std::string_view() : host.substr(start);
    size_t dot = rest.rfind('.');
    std::string_view name_part = dot == std::string_view::npos ? rest : rest.substr(0, dot);
    std::string_view ext_part = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    std::string base;
    for (unsigned char c : name_part) {
        if (base.size() == 6)
            break;
        if (dos_name_char(c))
            base += char(ascii_upper(c));
    }
    ext.clear();
    for (unsigned char c : ext_part) {
        if (ext.size() == 3)
            break;
        if (dos_name_char(c))
            ext += char(ascii_upper(c));
    }
    return base;
}

std::string alias_text(const std::string& base, const std::string& ext, unsigned number) {
    std::string digits = std::to_string(number);
    // The '~' and the digits share the eight places with the base: LONGNA keeps six characters for
    // number 1 (LONGNA~1) and five for 12 (LONGN~12). The inner min stops the unsigned subtraction
    // from wrapping.
    size_t keep = std::min(base.size(), size_t(7) - std::min<size_t>(digits.size(), 7));
    std::string candidate = base.substr(0, keep) + '~' + digits;
    if (!ext.empty())
        candidate += '.' + ext;
    return candidate;
}

namespace {

bool remembered(const AliasMemory* memory, std::string_view host) {
    return memory && memory->alias_of.count(std::string(host)) != 0;
}

}   // namespace

void assign_aliases(const AliasJob& job, AliasMemory* memory, std::vector<std::string>& aliases) {
    aliases.assign(job.hosts.size(), std::string());
    std::unordered_set<std::string> given;
    auto shown_by_a_name = [&](const std::string& text) {
        return std::binary_search(job.taken.begin(), job.taken.end(), text) || given.count(text) != 0;
    };
    // Remembered aliases are given back before any new number is chosen, so that a new host cannot
    // take one that belongs to a later host.
    if (memory) {
        for (size_t i = 0; i < job.hosts.size(); ++i) {
            auto it = memory->alias_of.find(job.hosts[i]);
            // An alias that a real name or an earlier host now shows is not reused; the host stays
            // empty here and gets a fresh one below.
            if (it != memory->alias_of.end() && !shown_by_a_name(it->second)) {
                aliases[i] = it->second;
                given.insert(it->second);
            }
        }
    }
    // Next number to try for each base and extension: every smaller number
    // was taken when last tried, and taken names stay taken.
    std::unordered_map<std::string, unsigned> next_number;
    for (size_t i = 0; i < job.hosts.size(); ++i) {
        if (!aliases[i].empty())
            continue;
        std::string ext;
        std::string base = alias_base(job.hosts[i], ext);
        // The dot keeps AB with C apart from A with BC. The reference lets the increments below
        // carry over to the next host with the same key.
        unsigned& number = next_number.try_emplace(base + '.' + ext, 1u).first->second;
        std::string candidate = alias_text(base, ext, number);
        // Numbers handed out in earlier jobs are passed over even when their host is absent now,
        // so an old alias does not come to mean another file.
        while (shown_by_a_name(candidate) || (memory && memory->handed_out.count(candidate)))
            candidate = alias_text(base, ext, ++number);
        ++number;
        given.insert(candidate);
        if (memory) {
            // A replaced alias loses its entry here but stays in handed_out.
            memory->alias_of[job.hosts[i]] = candidate;
            memory->handed_out.insert(candidate);
        }
        aliases[i] = std::move(candidate);
    }
}

AliasJobBuilder::AliasJobBuilder(const AliasMemory* memory) : memory_(memory) {}

void AliasJobBuilder::note(std::string_view host, uint8_t traits) {
    if (!(traits & NAME_IS_DOS)) {
        job_.hosts.emplace_back(host);
        return;
    }
    // Each generated alias contains a '~', so only DOS names with one can clash. They are kept in
    // upper case because aliases are compared in that form.
    if (traits & NAME_HAS_TILDE)
        job_.taken.push_back(ascii_upper(host));
    // A DOS name that once received an alias joins the hosts again, even if nothing clashes with
    // it now, so that it can keep that alias.
    if (remembered(memory_, host))
        job_.hosts.emplace_back(host);
    // Two different DOS names can match in upper case only if at least one holds a capital;
    // without any, the search for variants can be skipped.
    upper_ = upper_ || (traits & NAME_HAS_UPPER) != 0;
}

void AliasJobBuilder::note_variant(std::string_view host) {
    job_.hosts.emplace_back(host);
}

AliasJob AliasJobBuilder::finish() {
    // Sorting makes the numbering depend on the names and not on the order in which they were
    // noted.
    std::sort(job_.hosts.begin(), job_.hosts.end());
    // A name can be noted both as remembered and as a variant; left in twice, it would be given
    // two aliases.
    job_.hosts.erase(std::unique(job_.hosts.begin(), job_.hosts.end()), job_.hosts.end());
    std::sort(job_.taken.begin(), job_.taken.end());
    // The job is moved out, so the builder is spent after this call.
    return std::move(job_);
}

bool same_upper_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

namespace {

// The case variants among names that are all at hand: the DOS names whose
// upper-cased text another name shares. Names are grouped by the hash of
// that text first, and compared only within a group.
std::vector<std::string> variants_among(const std::vector<std::string_view>& hosts) {
    std::vector<std::pair<uint32_t, uint32_t>> hashed;   // hash, index
    for (uint32_t i = 0; i < hosts.size(); ++i)
        if (is_dos_name(hosts[i]))
            hashed.emplace_back(upper_hash(hosts[i]), i);
    // Sorting by hash puts possible variants side by side, so pairs are compared only within a run
    // of equal hashes.
    std::sort(hashed.begin(), hashed.end());
    std::vector<bool> variant(hosts.size(), false);
    for (size_t i = 0; i < hashed.size();) {
        size_t end = i + 1;
        while (end < hashed.size() && hashed[end].first == hashed[i].first)
            ++end;
        for (size_t a = i; a < end; ++a)
            for (size_t b = a + 1; b < end; ++b)
                if (same_upper_text(hosts[hashed[a].second], hosts[hashed[b].second]))
                    variant[hashed[a].second] = variant[hashed[b].second] = true;
        i = end;
    }
    std::vector<std::string> variants;
    for (size_t i = 0; i < hosts.size(); ++i)
        if (variant[i])
            variants.emplace_back(hosts[i]);
    return variants;
}

}   // namespace

AliasJob alias_job(const std::vector<std::string_view>& hosts, const AliasMemory* memory) {
    AliasJobBuilder job(memory);
    for (std::string_view host : hosts)
        job.note(host);
    if (job.may_collide())
        for (const std::string& name : variants_among(hosts))
            job.note_variant(name);
    return job.finish();
}

namespace {

// Each byte's part in a host name: allowed in a DOS name, an upper-case
// letter, a '~', a dot.
constexpr uint8_t CHAR_DOS = 0x01, CHAR_UPPER = 0x02, CHAR_TILDE = 0x04, CHAR_DOT = 0x08;

constexpr std::array<uint8_t, 256> char_classes() {
    // Starts all zero, so a byte that no step below sets is refused in a DOS name.
    std::array<uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = CHAR_DOS;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = CHAR_DOS;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = CHAR_DOS | CHAR_UPPER;
    for (const char* p = DOS_NAME_PUNCTUATION; *p; ++p)
        table[static_cast<unsigned char>(*p)] = CHAR_DOS;
    // The '~' keeps whatever the punctuation loop gave it, while the dot is assigned outright and
    // so never counts as a name character.
    table['~'] |= CHAR_TILDE;
    table['.'] = CHAR_DOT;
    return table;
}

constexpr std::array<uint8_t, 256> CHAR_CLASSES = char_classes();

}   // namespace

bool dos_name_char(unsigned char c) {
    return (CHAR_CLASSES[c] & CHAR_DOS) != 0;
}

bool is_dos_name(std::string_view host) {
    return (name_traits(host) & NAME_IS_DOS) != 0;
}

uint8_t name_traits(std::string_view host) {
    // A DOS name: 1 to 8 name characters, optionally a dot and 1 to 3
    // extension characters, all of them allowed ones.
    uint8_t seen = 0, all = CHAR_DOS;
    size_t name_length = host.size(), dots = 0;
    for (size_t i = 0; i < host.size(); ++i) {
        const uint8_t c = CHAR_CLASSES[static_cast<unsigned char>(host[i])];
        seen |= c;
        if (c & CHAR_DOT) {
            if (dots++ == 0)
                name_length = i;
            continue;
        }
        // One byte without CHAR_DOS clears this for good; dots skip the step, since they lack that
        // bit and are counted instead.
        all &= c;
    }
    // For "readme.txt" this is 10 - 6 - 1 = 3. Without a dot the subtraction would wrap, hence the
    // test.
    const size_t ext_length = dots == 0 ? 0 : host.size() - name_length - 1;
    // The length tests refuse the empty name, ".a" and "a."; the character test alone would let
    // them pass.
    const bool dos = all == CHAR_DOS && dots <= 1 && name_length >= 1 && name_length <= 8 &&
                     (dots == 0 || (ext_length >= 1 && ext_length <= 3));
    return uint8_t((dos ? NAME_IS_DOS : 0) | ((seen & CHAR_UPPER) ? NAME_HAS_UPPER : 0) |
                   ((seen & CHAR_TILDE) ? NAME_HAS_TILDE : 0));
}

void shown_to_fcb(const std::string& shown, char fcb[11]) {
    memset(fcb, ' ', 11);
    // Splitting at the first dot would leave the name part of these two blank, so they are copied
    // whole.
    if (shown == "." || shown == "..") {
        memcpy(fcb, shown.data(), shown.size());
        return;
    }
    size_t dot = shown.find('.');
    std::string name = shown.substr(0, dot);
    memcpy(fcb, name.data(), std::min<size_t>(name.size(), 8));
    if (dot != std::string::npos) {
        std::string ext = shown.substr(dot + 1);
        memcpy(fcb + 8, ext.data(), std::min<size_t>(ext.size(), 3));
    }
}

std::string fcb_to_shown(const char fcb[11]) {
    std::string name(fcb, 8);
    std::string ext(fcb + 8, 3);
    // For an all-blank part the search gives npos, and adding 1 wraps to 0, so the whole part is
    // erased.
    name.erase(name.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? name : name + '.' + ext;
}

// Returns false for a character that is not allowed or a name part left blank, as in ".txt"; fcb
// may then be partly filled. Text too long for its part is cut: "longfilename.text" becomes
// LONGFILE and TEX.
bool cut_to_fcb(const std::string& typed, char fcb[11], bool wild) {
    memset(fcb, ' ', 11);
    size_t i = 0;
    const size_t n = typed.size();
    // part 0: the name (8 characters), part 1: the extension (3)
    for (int part = 0; part < 2; ++part) {
        char* out = part == 0 ? fcb : fcb + 8;
        const size_t width = part == 0 ? 8 : 3;
        size_t pos = 0;
        for (; i < n && typed[i] != '.'; ++i) {
            unsigned char c = static_cast<unsigned char>(typed[i]);
            if (c == ' ')
                return fcb[0] != ' ';   // a blank ends the name, as the FCB parser does
            if (wild && c == '*') {
                // Fills the part to its width, so whatever follows the '*' finds no room: "a*b"
                // gives A and seven '?'.
                while (pos < width)
                    out[pos++] = '?';
                continue;
            }
            if (wild && c == '?') {
                if (pos < width)
                    out[pos++] = '?';
                continue;
            }
            // This comes before the width test, so a bad character is refused even where it would
            // have been cut off.
            if (!dos_name_char(c))
                return false;
            if (pos < width)
                out[pos++] = char(ascii_upper(c));
        }
        if (i >= n)
            break;
        ++i;   // the dot; a second dot ends the text
    }
    return fcb[0] != ' ';
}

namespace {

// Characters that end a name part in typed text, as the DOS parser has them.
bool is_terminator(unsigned char c) {
    // The first test also covers the null, which is what stops parse_part at the end of the text.
    return c < 0x20 || std::strchr(":.;,=+ \t/\\\"[]<>|", c) != nullptr;
}

// Fills one part of the FCB name from text, stopping at a terminator.
const char* parse_part(char* part, int width, const char* text) {
    int i = 0;
    while (!is_terminator(static_cast<unsigned char>(*text))) {
        if (*text == '*') {
            for (; i < width; ++i) part[i] = '?';
            ++text;
            continue;
        }
        // Characters past the width are read but not stored, so the returned pointer still lands
        // on the terminator.
        if (i < width) part[i++] = ascii_upper(*text);
        ++text;
    }
    return text;
}

}   // namespace

// Writes only the places the text supplies and, unlike cut_to_fcb, does not blank fcb first: the
// rest keeps what the caller put there. The extension is read only when a dot directly ends the
// name.
void parse_fcb_name(char fcb[11], const char* text) {
    text = parse_part(fcb, DOS_NAME_PART, text);
    if (*text == '.') parse_part(fcb + DOS_NAME_PART, DOS_EXT_PART, text + 1);
}

int wildcard_match(const char* pattern, const char* name) {
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] == '?') continue;
        // The high bit is dropped from the name but not from the pattern, so a pattern byte with
        // that bit set matches only if it is skipped as '?'. A '?' also matches a blank.
        if (pattern[i] != static_cast<char>(name[i] & 0x7F)) return 0;
    }
    return 1;
}

// Going through the FCB form applies the DOS cutting: "LongFilename.Text" becomes "longfile.tex".
// An empty result means the typed text gives no DOS name.
std::string new_host_name(const std::string& typed) {
    char fcb[11];
    if (!cut_to_fcb(typed, fcb, false))
        return std::string();
    return ascii_lower(fcb_to_shown(fcb));
}
