// DOS names for host directory entries: which host names DOS can show as
// they are, VFAT-style aliases for the others (kept for the whole run), the
// listing of a directory in byte order (in parts for a big one) with a small
// cache, and the look-up of a typed name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

// A listing may be reused only when its directory was last changed well
// before it was read: a change within the same tick of the file system's
// clock would leave the directory's time stamp as it was.
constexpr int64_t TRUST_MARGIN_NS = 100'000'000;
constexpr size_t LISTING_CACHE = 4;

std::shared_ptr<const Listing> cache[LISTING_CACHE];
size_t cache_next = 0;

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t ns_between(const timespec& from, const timespec& to) {
    return (int64_t(to.tv_sec) - from.tv_sec) * 1'000'000'000 + (to.tv_nsec - from.tv_nsec);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool has_upper(std::string_view text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

bool same_upper(const char* a, std::string_view upper) {
    size_t i = 0;
    for (; a[i] && i < upper.size(); ++i) {
        char c = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 'a' + 'A') : a[i];
        if (c != upper[i])
            return false;
    }
    return a[i] == 0 && i == upper.size();
}

// FNV-1a of the upper-cased name: names that upper-case alike hash alike.
uint32_t upper_hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    return h;
}

// The FCB form of a host name that is a DOS name: upper-cased, 8 + 3.
void dos_name_fcb(std::string_view name, char fcb[11]) {
    memset(fcb, ' ', 11);
    size_t dot = name.find('.');
    size_t n = std::min<size_t>(dot == std::string_view::npos ? name.size() : dot, 8);
    for (size_t i = 0; i < n; ++i)
        fcb[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
    if (dot == std::string_view::npos)
        return;
    for (size_t i = 0; i < 3 && dot + 1 + i < name.size(); ++i) {
        char c = name[dot + 1 + i];
        fcb[8 + i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
}

// The VFAT-style alias: up to six allowed characters of the name part (less
// when the number needs more digits, so it stays 8 + 3), '~', the number,
// and up to three allowed characters after the last dot.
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
            base += char(toupper(c));
    }
    ext.clear();
    for (unsigned char c : ext_part) {
        if (ext.size() == 3)
            break;
        if (dos_name_char(c))
            ext += char(toupper(c));
    }
    return base;
}

// The alias with `number`: the base is shortened so that the name part,
// '~' and the digits stay within 8 characters.
std::string alias_text(const std::string& base, const std::string& ext, unsigned number) {
    std::string digits = std::to_string(number);
    size_t keep = std::min(base.size(), size_t(7) - std::min<size_t>(digits.size(), 7));
    std::string candidate = base.substr(0, keep) + '~' + digits;
    if (!ext.empty())
        candidate += '.' + ext;
    return candidate;
}

// ---- Aliases kept for the run ------------------------------------------------

// Aliases handed out in one host directory during this run, as VFAT keeps
// them on disk: a name keeps its alias while it exists, and an alias once
// handed out goes to no other name, even after its own name went.
struct AliasMemory {
    std::unordered_map<std::string, std::string> alias_of;   // host name -> alias
    std::unordered_set<std::string> handed_out;              // every alias given so far
};

std::map<DirKey, AliasMemory> alias_memory;

// The memory of a directory, or nullptr when none of its names had an alias
// yet (most directories never need one).
AliasMemory* memory_of(const DirKey& key, bool create) {
    auto it = alias_memory.find(key);
    if (it != alias_memory.end())
        return &it->second;
    return create ? &alias_memory[key] : nullptr;
}

bool remembered(const AliasMemory* memory, std::string_view host) {
    return memory && memory->alias_of.count(std::string(host)) != 0;
}

// What the aliases of one directory depend on: the names that show an
// alias (no DOS names, case variants of another name, names that had one
// earlier in the run), and the upper-cased host names that have the form
// of an alias ('~'), which no alias may repeat.
struct AliasJob {
    std::vector<std::string> hosts;   // in byte order
    std::vector<std::string> taken;   // sorted
};

// Gives each name of the job its alias, in byte order: a remembered alias
// stays unless a host name now shows as that text; a name without one
// takes the smallest number that is neither shown nor was handed out.
void assign_aliases(const AliasJob& job, const DirKey* key, std::vector<std::string>& aliases) {
    AliasMemory* memory = key ? memory_of(*key, false) : nullptr;
    aliases.assign(job.hosts.size(), std::string());
    std::unordered_set<std::string> given;
    auto shown_by_a_name = [&](const std::string& text) {
        return std::binary_search(job.taken.begin(), job.taken.end(), text) || given.count(text) != 0;
    };
    if (memory) {
        for (size_t i = 0; i < job.hosts.size(); ++i) {
            auto it = memory->alias_of.find(job.hosts[i]);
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
        if (key && !memory)
            memory = memory_of(*key, true);
        std::string ext;
        std::string base = alias_base(job.hosts[i], ext);
        unsigned& number = next_number.try_emplace(base + '.' + ext, 1u).first->second;
        std::string candidate = alias_text(base, ext, number);
        while (shown_by_a_name(candidate) || (memory && memory->handed_out.count(candidate)))
            candidate = alias_text(base, ext, ++number);
        ++number;
        given.insert(candidate);
        if (memory) {
            memory->alias_of[job.hosts[i]] = candidate;
            memory->handed_out.insert(candidate);
        }
        aliases[i] = std::move(candidate);
    }
}

// What the aliases depend on, noted name by name while a directory is read.
struct NameFacts {
    AliasJob job;                        // hosts so far: no DOS names, or remembered ones
    std::vector<uint32_t> upper_hashes;  // DOS names with an upper-case letter

    void note(std::string_view host, const AliasMemory* memory) {
        if (!is_dos_name(host)) {
            job.hosts.emplace_back(host);
            return;
        }
        if (host.find('~') != std::string_view::npos)
            job.taken.push_back(upper_ascii(std::string(host)));
        if (remembered(memory, host))
            job.hosts.emplace_back(host);
        if (has_upper(host))
            upper_hashes.push_back(upper_hash(host));
    }

    // Two names that upper-case alike differ in case, so one of them holds
    // an upper-case letter: without any, no DOS name collides.
    bool may_collide() const { return !upper_hashes.empty(); }

    AliasJob finish() {
        std::sort(job.hosts.begin(), job.hosts.end());
        job.hosts.erase(std::unique(job.hosts.begin(), job.hosts.end()), job.hosts.end());
        std::sort(job.taken.begin(), job.taken.end());
        return std::move(job);
    }
};

bool same_upper_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 'a' + 'A') : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 'a' + 'A') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The case variants among names that are all at hand: the DOS names whose
// upper-cased text another name shares. Names are grouped by the hash of
// that text first, and compared only within a group.
std::vector<std::string> variants_among(const std::vector<std::string_view>& hosts) {
    std::vector<std::pair<uint32_t, uint32_t>> hashed;   // hash, index
    for (uint32_t i = 0; i < hosts.size(); ++i)
        if (is_dos_name(hosts[i]))
            hashed.emplace_back(upper_hash(hosts[i]), i);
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

// ---- Reading a directory -------------------------------------------------------

// The entries of an open directory, read with getdents64 into one buffer
// through a descriptor the caller keeps (no stream of its own).
class DirReader {
public:
    explicit DirReader(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    void rewind() {
        pos_ = length_ = 0;
        lseek(fd_, 0, SEEK_SET);
    }
    const struct dirent64* next() {
        if (pos_ >= length_) {
            ssize_t n;
            while ((n = getdents64(fd_, buffer_, sizeof buffer_)) < 0 && errno == EINTR) {
            }
            if (n <= 0)
                return nullptr;
            length_ = size_t(n);
            pos_ = 0;
        }
        auto* de = reinterpret_cast<const struct dirent64*>(buffer_ + pos_);
        pos_ += de->d_reclen;
        return de;
    }

private:
    int fd_;
    alignas(struct dirent64) char buffer_[32768];
    size_t pos_ = 0;
    size_t length_ = 0;
};

// Calls `visit(name, length, kind, link)` for every listed entry of a
// directory, "." and ".." first, in the order the host gives them; with
// `again`, a directory read before is read again from its start.
template <class Visit>
void each_entry(DirReader& dir, bool again, Visit&& visit) {
    if (again)
        dir.rewind();
    visit(".", 1, KIND_DOTS, uint8_t(0));
    visit("..", 2, KIND_DOTS, uint8_t(0));
    while (const struct dirent64* de = dir.next()) {
        if (is_dot_entry(de->d_name))
            continue;
        uint8_t kind, link;
        if (listable_entry(dir.fd(), de->d_name, de->d_type, kind, link))
            visit(de->d_name, strlen(de->d_name), kind, link);
    }
}

// The `cap` smallest names after `after` among those offered: candidates
// collect until there are twice as many, then the smaller half stays and
// its largest name bounds what may still come in.
class PartBuilder {
    struct ByName {
        const std::string& arena;
        bool operator()(const ListEntry& a, const ListEntry& b) const {
            return strcmp(arena.data() + a.host, arena.data() + b.host) < 0;
        }
    };

public:
    PartBuilder(const std::string& after, size_t cap) : after_(after), cap_(std::max<size_t>(cap, 1)) {}

    void offer(const char* name, size_t length, uint8_t kind, uint8_t link) {
        if (strcmp(name, after_.c_str()) <= 0)
            return;
        if (bounded_ && strcmp(name, bound_.c_str()) > 0) {
            more_ = true;
            return;
        }
        items_.push_back(ListEntry{uint32_t(arena_.size()), {}, kind, link});
        arena_.append(name, length + 1);
        if (items_.size() >= 2 * cap_)
            keep_smallest();
    }

    // Sorts the part; true when entries follow it.
    bool finish() {
        std::sort(items_.begin(), items_.end(), ByName{arena_});
        if (items_.size() > cap_) {
            items_.resize(cap_);
            more_ = true;
        }
        return more_;
    }

    std::string& arena() { return arena_; }
    std::vector<ListEntry>& items() { return items_; }

private:
    void keep_smallest() {
        std::nth_element(items_.begin(), items_.begin() + long(cap_ - 1), items_.end(), ByName{arena_});
        items_.resize(cap_);
        bound_ = arena_.data() + items_.back().host;
        bounded_ = more_ = true;
        std::string kept;
        kept.reserve(arena_.size() / 2);
        for (ListEntry& e : items_) {
            const char* name = arena_.data() + e.host;
            e.host = uint32_t(kept.size());
            kept.append(name, strlen(name) + 1);
        }
        arena_.swap(kept);
    }

    const std::string& after_;
    size_t cap_;
    std::string arena_;
    std::vector<ListEntry> items_;
    bool bounded_ = false;
    std::string bound_;
    bool more_ = false;
};

// The case variants among the DOS names of a directory too big to hold:
// `upper_hashes` (sorted) are the hashes of the names with an upper-case
// letter, which every pair of variants includes. One more pass collects
// the names whose hash another name shares, and another the upper-case
// partners of names without one; those are then compared exactly.
std::vector<std::string> case_variants(DirReader& d, const std::vector<uint32_t>& upper_hashes) {
    std::vector<std::string> suspects;
    std::vector<uint32_t> partners;
    each_entry(d, true, [&](const char* name, size_t length, uint8_t kind, uint8_t) {
        std::string_view host(name, length);
        if (kind == KIND_DOTS || !is_dos_name(host))
            return;
        uint32_t h = upper_hash(host);
        auto [lo, hi] = std::equal_range(upper_hashes.begin(), upper_hashes.end(), h);
        if (lo == hi)
            return;
        if (!has_upper(host)) {
            suspects.emplace_back(host);
            partners.push_back(h);
        } else if (hi - lo >= 2) {
            suspects.emplace_back(host);
        }
    });
    if (!partners.empty()) {
        std::sort(partners.begin(), partners.end());
        each_entry(d, true, [&](const char* name, size_t length, uint8_t kind, uint8_t) {
            std::string_view host(name, length);
            if (kind != KIND_DOTS && has_upper(host) && is_dos_name(host) &&
                std::binary_search(partners.begin(), partners.end(), upper_hash(host)))
                suspects.emplace_back(host);
        });
    }
    std::sort(suspects.begin(), suspects.end());
    suspects.erase(std::unique(suspects.begin(), suspects.end()), suspects.end());
    return variants_among(std::vector<std::string_view>(suspects.begin(), suspects.end()));
}

// The identity and time stamps of an open directory, from one statx.
bool dir_status(int fd, DirKey& key, timespec& mtime, timespec& ctime) {
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 || !S_ISDIR(sx.stx_mode))
        return false;
    key.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    key.ino = sx.stx_ino;
    key.born_sec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : 0;
    key.born_nsec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_nsec : 0;
    mtime = timespec{time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    ctime = timespec{time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    return true;
}

// Reads the part of a directory after the host name `after` (up to `cap`
// entries), and the aliases of the whole directory: one pass of readdir,
// with a stat only where the entry type does not tell whether the entry is
// listed. A directory bigger than the part is read again only when some of
// its DOS names hold upper-case letters, to find case variants. `fd` is the
// directory, open and not read yet, whose identity and time stamps `l`
// holds already; the caller keeps it.
void read_listing(int fd, const std::string& after, size_t cap, Listing* l) {
    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    l->trusted = ns_between(l->mtime, started) > TRUST_MARGIN_NS && ns_between(l->ctime, started) > TRUST_MARGIN_NS;
    auto reader = std::make_unique<DirReader>(fd);
    DirReader& d = *reader;
    const AliasMemory* memory = memory_of(l->key, false);

    PartBuilder part(after, cap);
    NameFacts facts;
    each_entry(d, false, [&](const char* name, size_t length, uint8_t kind, uint8_t link) {
        part.offer(name, length, kind, link);
        if (kind != KIND_DOTS)
            facts.note(std::string_view(name, length), memory);
    });
    l->more = part.finish();
    std::vector<ListEntry>& items = part.items();
    const std::string& arena = part.arena();
    if (facts.may_collide()) {
        std::vector<std::string> variants;
        if (after.empty() && !l->more) {
            std::vector<std::string_view> hosts;   // the part is the whole directory
            for (const ListEntry& e : items)
                if (e.kind != KIND_DOTS)
                    hosts.emplace_back(arena.data() + e.host);
            variants = variants_among(hosts);
        } else {
            std::sort(facts.upper_hashes.begin(), facts.upper_hashes.end());
            variants = case_variants(d, facts.upper_hashes);
        }
        for (std::string& name : variants)
            facts.job.hosts.push_back(std::move(name));
    }
    const AliasJob job = facts.finish();

    std::vector<std::string> aliases;
    assign_aliases(job, &l->key, aliases);
    l->aliases.reserve(job.hosts.size());
    for (size_t i = 0; i < job.hosts.size(); ++i) {
        AliasRow row{uint32_t(l->alias_names.size()), {}};
        shown_to_fcb(aliases[i], row.fcb);
        l->alias_names.append(job.hosts[i].c_str(), job.hosts[i].size() + 1);
        l->aliases.push_back(row);
    }
    l->by_alias.resize(l->aliases.size());
    for (uint32_t i = 0; i < l->by_alias.size(); ++i)
        l->by_alias[i] = i;
    std::sort(l->by_alias.begin(), l->by_alias.end(), [&](uint32_t a, uint32_t b) {
        return memcmp(l->aliases[a].fcb, l->aliases[b].fcb, 11) < 0;
    });

    // Every name of the part was noted in the same pass, so each has its
    // DOS name; one without (which cannot occur) is left out, not shown blank.
    size_t kept = 0;
    for (ListEntry& e : items) {
        const char* host = arena.data() + e.host;
        if (e.kind == KIND_DOTS)
            shown_to_fcb(host, e.fcb);
        else if (!shown_fcb(*l, host, e.fcb))
            continue;
        items[kept++] = e;
    }
    items.resize(kept);
    l->entries = std::move(items);
    l->names = std::move(part.arena());
}

// A descriptor to read the entries of the open directory `dir_fd` with.
int open_for_reading(int dir_fd) {
    return openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Reads a part of the listing of the open directory `dir_fd`, or nullptr
// when it cannot be read.
std::shared_ptr<Listing> read_part(int dir_fd, const std::string& after, size_t cap) {
    int fd = open_for_reading(dir_fd);
    if (fd < 0)
        return nullptr;
    auto l = std::make_shared<Listing>();
    if (dir_status(fd, l->key, l->mtime, l->ctime))
        read_listing(fd, after, cap, l.get());
    else
        l.reset();
    close(fd);
    return l;
}

}  // namespace

bool dos_name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool is_dos_name(std::string_view host) {
    size_t dot = host.find('.');
    size_t name_len = dot == std::string_view::npos ? host.size() : dot;
    if (name_len < 1 || name_len > 8)
        return false;
    for (size_t i = 0; i < name_len; ++i)
        if (!dos_name_char(static_cast<unsigned char>(host[i])))
            return false;
    if (dot == std::string_view::npos)
        return true;
    size_t ext_len = host.size() - dot - 1;
    if (ext_len < 1 || ext_len > 3)
        return false;
    for (size_t i = dot + 1; i < host.size(); ++i)
        if (!dos_name_char(static_cast<unsigned char>(host[i])))
            return false;
    return true;
}

std::string upper_ascii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string lower_ascii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

void shown_to_fcb(const std::string& shown, char fcb[11]) {
    memset(fcb, ' ', 11);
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
    name.erase(name.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? name : name + '.' + ext;
}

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
                while (pos < width)
                    out[pos++] = '?';
                continue;
            }
            if (wild && c == '?') {
                if (pos < width)
                    out[pos++] = '?';
                continue;
            }
            if (!dos_name_char(c))
                return false;
            if (pos < width)
                out[pos++] = char(toupper(c));
        }
        if (i >= n)
            break;
        ++i;   // the dot; a second dot ends the text
    }
    return fcb[0] != ' ';
}

std::string new_host_name(const std::string& typed) {
    char fcb[11];
    if (!cut_to_fcb(typed, fcb, false))
        return std::string();
    return lower_ascii(fcb_to_shown(fcb));
}

bool listable_entry(int dir_fd, const char* name, unsigned char type, uint8_t& kind, uint8_t& link) {
    link = 0;
    if (is_output_temp_name(name))
        return false;   // an output still being written, or left by a killed run
    switch (type) {
    case DT_REG:
        kind = KIND_FILE;
        return true;
    case DT_DIR:
        kind = KIND_DIR;
        return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st;
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        link = S_ISLNK(st.st_mode) ? 1 : 0;
        if (link && fstatat(dir_fd, name, &st, 0) != 0)
            return false;   // a dangling link is not listed
        if (S_ISREG(st.st_mode))
            kind = KIND_FILE;
        else if (S_ISDIR(st.st_mode))
            kind = KIND_DIR;
        else
            return false;
        return true;
    }
    default:
        return false;   // devices, sockets and FIFOs are not listed
    }
}

bool shown_fcb(const Listing& l, const std::string& host, char fcb[11]) {
    auto it = std::lower_bound(l.aliases.begin(), l.aliases.end(), host,
                               [&](const AliasRow& a, const std::string& h) { return strcmp(l.host_of(a), h.c_str()) < 0; });
    if (it != l.aliases.end() && host == l.host_of(*it)) {
        memcpy(fcb, it->fcb, 11);
        return true;
    }
    if (!is_dos_name(host))
        return false;
    dos_name_fcb(host, fcb);
    return true;
}

std::shared_ptr<const Listing> get_listing(int dir_fd) {
    auto fresh = std::make_shared<Listing>();
    std::shared_ptr<const Listing> found;
    if (dir_status(dir_fd, fresh->key, fresh->mtime, fresh->ctime)) {
        for (auto& c : cache) {
            if (c && c->trusted && c->key.dev == fresh->key.dev && c->key.ino == fresh->key.ino &&
                same_time(c->mtime, fresh->mtime) && same_time(c->ctime, fresh->ctime))
                found = c;
        }
        int read_fd = found ? -1 : open_for_reading(dir_fd);
        if (!found && read_fd >= 0) {
            read_listing(read_fd, std::string(), LISTING_PART, fresh.get());
            close(read_fd);
            if (fresh->trusted) {
                for (auto& c : cache)
                    if (c && c->key.dev == fresh->key.dev && c->key.ino == fresh->key.ino)
                        c.reset();
                cache[cache_next] = fresh;
                cache_next = (cache_next + 1) % LISTING_CACHE;
            }
            found = fresh;
        }
    }
    return found;
}

std::shared_ptr<const Listing> get_listing_after(int dir_fd, const std::string& after, size_t count) {
    return read_part(dir_fd, after, count);
}

void forget_listings() {
    for (auto& c : cache)
        c.reset();
}

void forget_aliases() {
    alias_memory.clear();
}

bool dir_key(int fd, const char* name, int flags, DirKey& key) {
    struct statx sx;
    if (statx(fd, name, flags, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    key.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    key.ino = sx.stx_ino;
    key.born_sec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : 0;
    key.born_nsec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_nsec : 0;
    return true;
}

void forget_directory_aliases(const DirKey& key) {
    alias_memory.erase(key);
}

bool lookup_component(int dir_fd, const std::string& typed, std::string& host) {
    if (typed.empty() || typed == "." || typed == ".." ||
        typed.find_first_of("?*/") != std::string::npos)
        return false;
    struct stat st;
    // Names as the program stores or shows them: the host name itself, or
    // its lower-case form, are found without reading the directory.
    const std::string lower = lower_ascii(typed);
    for (const std::string* guess : {&typed, &lower}) {
        if (guess == &lower && lower == typed)
            break;
        if (is_output_temp_name(guess->c_str()))
            continue;
        if (fstatat(dir_fd, guess->c_str(), &st, 0) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            host = *guess;
            return true;
        }
    }
    std::shared_ptr<const Listing> l = get_listing(dir_fd);
    if (!l)
        return false;
    // Case-insensitively first (the first such name in byte order), then by
    // the DOS name the typed text is cut to: an alias, or a DOS name shown
    // as itself. A big directory is read again for the names.
    const std::string upper = upper_ascii(typed);
    char fcb[11];
    const bool cut = cut_to_fcb(typed, fcb, false);
    if (!l->more) {
        for (const ListEntry& e : l->entries) {
            if (e.kind != KIND_DOTS && same_upper(l->host_of(e), upper)) {
                host = l->host_of(e);
                return true;
            }
        }
        for (const ListEntry& e : l->entries) {
            if (cut && e.kind != KIND_DOTS && memcmp(e.fcb, fcb, 11) == 0) {
                host = l->host_of(e);
                return true;
            }
        }
        return false;
    }
    const std::string shown = cut ? fcb_to_shown(fcb) : std::string();
    std::string by_upper, by_shown;
    int fd = open_for_reading(dir_fd);
    if (fd >= 0) {
        auto reader = std::make_unique<DirReader>(fd);
        each_entry(*reader, false, [&](const char* name, size_t, uint8_t kind, uint8_t) {
            if (kind == KIND_DOTS)
                return;
            if (same_upper(name, upper) && (by_upper.empty() || strcmp(name, by_upper.c_str()) < 0))
                by_upper = name;
            if (cut && by_shown.empty() && same_upper(name, shown)) {
                char own[11];
                if (shown_fcb(*l, name, own) && memcmp(own, fcb, 11) == 0)
                    by_shown = name;   // shown as itself, not under an alias
            }
        });
        close(fd);
    }
    if (!by_upper.empty()) {
        host = by_upper;
        return true;
    }
    if (!cut)
        return false;
    auto it = std::lower_bound(l->by_alias.begin(), l->by_alias.end(), fcb,
                               [&](uint32_t i, const char* f) { return memcmp(l->aliases[i].fcb, f, 11) < 0; });
    if (it != l->by_alias.end() && memcmp(l->aliases[*it].fcb, fcb, 11) == 0) {
        host = l->host_of(l->aliases[*it]);
        return true;
    }
    if (by_shown.empty())
        return false;
    host = by_shown;
    return true;
}

std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names) {
    std::vector<std::string_view> sorted(host_names.begin(), host_names.end());
    std::sort(sorted.begin(), sorted.end());
    NameFacts facts;
    for (std::string_view host : sorted)
        facts.note(host, nullptr);
    if (facts.may_collide())
        for (std::string& name : variants_among(sorted))
            facts.job.hosts.push_back(std::move(name));
    const AliasJob job = facts.finish();
    std::vector<std::string> aliases;
    assign_aliases(job, nullptr, aliases);
    std::vector<std::string> result;
    for (const std::string& name : host_names) {
        auto it = std::lower_bound(job.hosts.begin(), job.hosts.end(), name);
        if (it != job.hosts.end() && *it == name)
            result.push_back(aliases[size_t(it - job.hosts.begin())]);
        else
            result.push_back(upper_ascii(name));
    }
    return result;
}
