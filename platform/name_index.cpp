// The name index: the names of each host directory the program works in,
// read once and then kept up to date, with their DOS names (aliases
// included), so that resolving a name, checking a new one for collisions
// and listing a directory in parts never read the directory again.
//
// How an index stays true: the program's own creates, moves and removals
// are applied to it as they are made; the directory is watched (inotify),
// and the notices of everyone else's changes are applied before every use
// (a read that finds no notice costs next to nothing). Without a watch, an
// index holds only while the directory's time stamps are those it was read
// with, and only when they were older than TRUST_MARGIN_NS then (a change
// within the same tick of the file system's clock would not show in them,
// hence the margin); otherwise the directory is read again at each use.
//
// The loop of a mass operation over its files is a run (dos_begin_run):
// between two waits for the user it looks at the directories it works in
// once. An index found true once in that look is used as it is, with the
// run's own changes applied, until the run waits for a key or ends, so
// its files cost no look at the host for the names, where each of them
// would otherwise ask for notices, or read the directory again after the
// run's own change moved its stamps. Every service outside a run, and
// every look after a wait, sees all that changed before it began.
//
// A watch is not free: the host takes some hundreds of microseconds, on a
// busy host up to some 20 milliseconds, to tear it down when the program
// ends, which is more than a short run spends on all its work. So no
// directory is watched until reading it again has cost the run as much
// (WATCH_PAYS_NS, measured by the clock around each read): a directory
// that others keep changing, or a large one that each command of a long
// session changes. The stamps back the notices up: when they moved
// without any notice (a network file system, say), or when the host gives
// no notices at all, the directory is read again.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

constexpr int64_t TRUST_MARGIN_NS = 100'000'000;
// A watched directory whose identity the caller knows has its stamps
// compared at most this often.
constexpr int64_t STAMPS_EVERY_NS = 1'000'000;
// The time that the reads of one directory may take before a watch of it
// pays for its tear-down at the end of the run.
constexpr int64_t WATCH_PAYS_NS = 20'000'000;
// Indexes kept at a time, and the names they may hold between them: the
// directories a command works in stay known; a tree search passes through.
constexpr size_t INDEX_CACHE = 8;
constexpr size_t INDEX_NAMES = 400'000;

// Dead entries an index keeps beyond as many as it has live ones: a
// directory whose names come and go is compacted once in a while, not at
// every change.
constexpr uint32_t DEAD_KEPT = 1024;

constexpr uint32_t NONE = UINT32_MAX;
constexpr uint32_t EMPTY_SLOT = 0;
constexpr uint32_t REMOVED_SLOT = UINT32_MAX;

constexpr uint8_t LIVE = 0x08;
constexpr uint8_t LINK = 0x04;
constexpr uint8_t KIND_MASK = 0x03;
// The name's name_traits, found once as the name is added.
constexpr int TRAITS_SHIFT = 4;

// Notices of names that come and go, nothing else: not of attributes
// (IN_ATTRIB), which the host sends for every file of the directory, for
// each time stamp a copy sets, each one more to read. A change of
// the directory's own attributes moves its stamps without a notice, and
// it is read again.
constexpr uint32_t WATCHED = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t ns_between(const timespec& from, const timespec& to) {
    return (int64_t(to.tv_sec) - from.tv_sec) * 1'000'000'000 + (to.tv_nsec - from.tv_nsec);
}

uint32_t fcb_hash(const char fcb[11]) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < 11; ++i)
        h = (h ^ uint8_t(fcb[i])) * 16777619u;
    return h;
}

// The identity and time stamps of an open directory.
bool dir_status(int fd, DirKey& key, timespec& mtime, timespec& ctime) {
    HostStat st;
    if (!host_stat(fd, "", AT_EMPTY_PATH, st) || !S_ISDIR(st.mode))
        return false;
    key.dev = st.dev;
    key.ino = st.ino;
    key.born_sec = st.born_sec;
    key.born_nsec = st.born_nsec;
    mtime = st.mtime;
    ctime = st.ctime;
    return true;
}

// Open addressing over indices: a slot holds index + 1, 0 when empty,
// REMOVED_SLOT where an entry was taken out, beside the hash it was stored
// under, so that a probe passes the slots of other hashes without looking
// at their entries (a name that is not there, as every new name is, meets
// several). Kept at most 80% full.
class Slots {
public:
    // Calls `visit(index)` for each index stored under `hash` until it
    // returns true; returns that index, or NONE.
    template <class Visit>
    uint32_t find(uint32_t hash, Visit&& visit) const {
        if (slots_.empty())
            return NONE;
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.index == EMPTY_SLOT)
                return NONE;
            if (s.hash == hash && s.index != REMOVED_SLOT && visit(s.index - 1))
                return s.index - 1;
        }
    }
    void insert(uint32_t hash, uint32_t index) {
        if ((used_ + 1) * 10 > slots_.size() * 8)
            grow();
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        while (slots_[i].index != EMPTY_SLOT && slots_[i].index != REMOVED_SLOT)
            i = (i + 1) & mask;
        if (slots_[i].index == EMPTY_SLOT)
            ++used_;
        slots_[i] = Slot{hash, index + 1};
    }
    void erase(uint32_t hash, uint32_t index) {
        if (slots_.empty())
            return;
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask; slots_[i].index != EMPTY_SLOT; i = (i + 1) & mask) {
            if (slots_[i].index == index + 1) {
                slots_[i].index = REMOVED_SLOT;
                return;
            }
        }
    }
    // Empties the table, keeping room for `count` entries.
    void reset(size_t count) {
        size_t size = 16;
        while (size * 8 < (count + 1) * 10)
            size *= 2;
        slots_.assign(size, Slot{});
        used_ = 0;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t index = EMPTY_SLOT;
    };

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        size_t live = 0;
        for (const Slot& s : old)
            live += s.index != EMPTY_SLOT && s.index != REMOVED_SLOT;
        reset(std::max<size_t>(live * 2, 16));
        for (const Slot& s : old)
            if (s.index != EMPTY_SLOT && s.index != REMOVED_SLOT)
                insert(s.hash, s.index - 1);
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;   // slots not empty, removed ones included
};

// Names in blocks of 64 KiB that never move, so the arena grows without
// copying what it holds: each name zero-terminated after a byte that holds
// its length (a host name has at most 255 bytes). A place is the block's
// number times 65536 plus the offset of the name in the block.
class Arena {
public:
    uint32_t store(std::string_view name) {
        if (blocks_.empty() || used_ + name.size() + 2 > BLOCK) {
            blocks_.emplace_back(new char[BLOCK]);
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        at[0] = char(uint8_t(name.size()));
        memcpy(at + 1, name.data(), name.size());
        at[1 + name.size()] = '\0';
        const uint32_t place = uint32_t((blocks_.size() - 1) << 16) | (used_ + 1);
        used_ += uint32_t(name.size() + 2);
        return place;
    }
    const char* at(uint32_t place) const { return blocks_[place >> 16].get() + (place & 0xFFFF); }
    std::string_view view(uint32_t place) const {
        const char* name = at(place);
        return std::string_view(name, uint8_t(name[-1]));
    }

private:
    static constexpr size_t BLOCK = 1 << 16;   // a host name (at most 255 bytes) always fits
    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t used_ = 0;
};

}   // namespace

// The names of one directory. A name is known inside this file by its
// number, its place in the tables. Removed names stay as dead entries, so
// that no number changes while names come and go; once the dead outnumber
// the live by DEAD_KEPT, tidy() builds the tables anew, which renumbers
// every name. Numbers never leave this file and are held only for the
// length of one of its services (`added` while notices are applied, the
// names of one look-up or one settling of aliases), so tidy() is called
// only between services: once the notices are applied and their names
// settled, and where an index is handed to a service.
class NameIndex {
public:
    DirKey key;
    DirFd dir;                   // held, so notices can be looked into
    int watch = -1;              // inotify watch, -1 when the directory is not watched
    bool stale = false;          // notices were lost: read again before any use
    bool noticed = false;        // notices applied since the stamps were last taken
    bool trusted = false;        // not watched: the stamps were old enough when read
    timespec mtime{}, ctime{};   // the stamps accounted for
    int64_t checked_ns = 0;      // when the stamps were last compared
    int64_t read_ns = 0;         // spent reading the directory so far, over all its reads
    uint64_t look = 0;           // the look of a run it was found true in (see run_look)
    uint64_t last_used = 0;
    std::vector<uint32_t> added;   // names added by notices, whose DOS names are still to be settled
    // Names the program itself created or moved in, whose notices are
    // still to come (they need no look at the entry then).
    std::unordered_map<std::string, uint32_t> expected;

    uint32_t live() const { return live_; }
    const char* name(uint32_t i) const { return names_.at(offset_[i]); }
    std::string_view view(uint32_t i) const { return names_.view(offset_[i]); }
    bool is_live(uint32_t i) const { return (info_[i] & LIVE) != 0; }
    uint8_t kind(uint32_t i) const { return info_[i] & KIND_MASK; }
    uint8_t link(uint32_t i) const { return (info_[i] & LINK) ? 1 : 0; }
    uint8_t traits(uint32_t i) const { return uint8_t(info_[i] >> TRAITS_SHIFT); }
    bool dos(uint32_t i) const { return (traits(i) & NAME_IS_DOS) != 0; }
    uint32_t count() const { return uint32_t(offset_.size()); }

    uint32_t add(std::string_view host, uint8_t kind, uint8_t link) {
        const uint32_t i = uint32_t(offset_.size());
        offset_.push_back(names_.store(host));
        info_.push_back(uint8_t(name_traits(host) << TRAITS_SHIFT | LIVE | (link ? LINK : 0) | kind));
        if (!alias_row_.empty())
            alias_row_.push_back(NONE);
        if (tabled_)
            by_upper_.insert(upper_hash(host), i);
        ++live_;
        return i;
    }

    void set_kind(uint32_t i, uint8_t kind, uint8_t link) {
        info_[i] = uint8_t(traits(i) << TRAITS_SHIFT | LIVE | (link ? LINK : 0) | kind);
    }

    void remove(uint32_t i) {
        drop_alias(i);
        if (tabled_)
            by_upper_.erase(upper_hash(view(i)), i);
        info_[i] &= uint8_t(~LIVE);
        --live_;
    }

    void tidy() {
        if (added.empty() && count() - live_ > live_ + DEAD_KEPT)
            compact();
    }

    uint32_t find_exact(std::string_view host) const {
        table();
        return by_upper_.find(upper_hash(host), [&](uint32_t i) { return host == view(i); });
    }

    // Calls `visit(index)` for every live name that upper-cases as `text`.
    template <class Visit>
    void each_same_upper(std::string_view text, Visit&& visit) const {
        table();
        by_upper_.find(upper_hash(text), [&](uint32_t i) {
            if (same_upper_text(text, view(i)))
                visit(i);
            return false;
        });
    }

    bool shown_by_a_name(std::string_view text) const {
        table();
        return by_upper_.find(upper_hash(text), [&](uint32_t i) { return same_upper_text(text, view(i)); }) != NONE;
    }

    bool alias(uint32_t i, char fcb[11]) const {
        if (alias_row_.empty() || alias_row_[i] == NONE)
            return false;
        memcpy(fcb, rows_[alias_row_[i]].fcb, 11);
        return true;
    }

    uint32_t find_alias(const char fcb[11]) const {
        const uint32_t row =
            by_alias_.find(fcb_hash(fcb), [&](uint32_t r) { return memcmp(rows_[r].fcb, fcb, 11) == 0; });
        return row == NONE ? NONE : rows_[row].name;
    }

    void set_alias(uint32_t i, const std::string& shown) {
        drop_alias(i);
        if (alias_row_.empty())
            alias_row_.assign(count(), NONE);
        uint32_t row;
        if (!free_rows_.empty()) {
            row = free_rows_.back();
            free_rows_.pop_back();
        } else {
            row = uint32_t(rows_.size());
            rows_.emplace_back();
        }
        shown_to_fcb(shown, rows_[row].fcb);
        rows_[row].name = i;
        alias_row_[i] = row;
        by_alias_.insert(fcb_hash(rows_[row].fcb), row);
    }

    // The DOS name of a live name in FCB form; false for a name that is no
    // DOS name and has no alias (which settled names never are).
    bool shown(uint32_t i, char fcb[11]) const {
        if (alias(i, fcb))
            return true;
        if (!dos(i))
            return false;
        dos_name_fcb(name(i), fcb);
        return true;
    }

    // Whether the name must show an alias: no DOS name, a case variant of
    // another DOS name, or a name that showed one earlier in the run.
    bool needs_alias(uint32_t i, const AliasMemory* memory) const {
        std::string_view host = view(i);
        if (!dos(i) || (memory && memory->alias_of.count(std::string(host))))
            return true;
        bool variant = false;
        each_same_upper(host, [&](uint32_t j) { variant = variant || (j != i && dos(j)); });
        return variant;
    }

private:
    struct AliasRow {
        char fcb[11];
        uint32_t name;
    };

    void drop_alias(uint32_t i) {
        if (alias_row_.empty() || alias_row_[i] == NONE)
            return;
        const uint32_t row = alias_row_[i];
        by_alias_.erase(fcb_hash(rows_[row].fcb), row);
        free_rows_.push_back(row);
        alias_row_[i] = NONE;
    }

    // Keeps the live names only, in their order, with their aliases.
    void compact() {
        Arena arena;
        std::vector<uint32_t> offset;
        std::vector<uint8_t> info;
        std::vector<std::string> aliases;
        std::vector<uint32_t> aliased;
        for (uint32_t i = 0; i < count(); ++i) {
            if (!is_live(i))
                continue;
            char fcb[11];
            if (alias(i, fcb)) {
                aliased.push_back(uint32_t(offset.size()));
                aliases.push_back(fcb_to_shown(fcb));
            }
            offset.push_back(arena.store(name(i)));
            info.push_back(info_[i]);
        }
        names_ = std::move(arena);
        offset_.swap(offset);
        info_.swap(info);
        alias_row_.clear();
        rows_.clear();
        free_rows_.clear();
        by_alias_.reset(aliases.size());
        tabled_ = false;
        for (size_t k = 0; k < aliased.size(); ++k)
            set_alias(aliased[k], aliases[k]);
    }

    Arena names_;                    // the host names
    std::vector<uint32_t> offset_;   // of each name in `names_`
    std::vector<uint8_t> info_;      // LIVE, LINK and the kind
    uint32_t live_ = 0;
    // Names by the hash of their upper-cased text, made at the first
    // look-up: a directory that is only listed never needs it.
    void table() const {
        if (tabled_)
            return;
        by_upper_.reset(live_);
        for (uint32_t i = 0; i < count(); ++i)
            if (is_live(i))
                by_upper_.insert(upper_hash(view(i)), i);
        tabled_ = true;
    }
    mutable Slots by_upper_;
    mutable bool tabled_ = false;
    std::vector<uint32_t> alias_row_;   // each name's row of `rows_`, NONE; empty until an alias is given
    std::vector<AliasRow> rows_;
    std::vector<uint32_t> free_rows_;
    Slots by_alias_;   // rows by the hash of their alias
};

namespace {

std::vector<std::shared_ptr<NameIndex>> indexes;
uint64_t use_clock = 0;
int notices = -2;   // the inotify descriptor; -1 when the host gives none
bool notices_refused_for_tests = false;
bool quiet_for_tests = false;
bool watch_at_once_for_tests = false;
int64_t watch_pays_ns = WATCH_PAYS_NS;

int notice_fd() {
    if (notices == -2)
        notices = host_notice_queue();
    return notices_refused_for_tests ? -1 : notices;
}

void start_watching(NameIndex& index) {
    if (int fd = notice_fd(); fd >= 0)
        index.watch = host_watch_directory(fd, index.dir.get(), WATCHED);
}

void stop_watching(NameIndex& index) {
    if (index.watch >= 0 && notices >= 0)
        host_unwatch_directory(notices, index.watch);
    index.watch = -1;
}

// Gives aliases to the names of `names` that need one, as a listing of the
// whole directory would (see assign_aliases): in byte order, a remembered
// alias kept unless a name now shows as its text, else the smallest number
// that no name shows and that was never handed out.
void settle_aliases(NameIndex& index, std::vector<uint32_t> names) {
    std::sort(names.begin(), names.end(),
              [&](uint32_t a, uint32_t b) { return strcmp(index.name(a), index.name(b)) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    AliasMemory* memory = memory_of(index.key, false);
    std::vector<uint32_t> fresh;
    for (uint32_t i : names) {
        if (!index.is_live(i) || !index.needs_alias(i, memory))
            continue;
        if (memory) {
            auto it = memory->alias_of.find(index.name(i));
            if (it != memory->alias_of.end() && !index.shown_by_a_name(it->second)) {
                index.set_alias(i, it->second);
                continue;
            }
        }
        fresh.push_back(i);
    }
    for (uint32_t i : fresh) {
        memory = memory_of(index.key, true);
        index.set_alias(i, fresh_alias(*memory, index.name(i),
                                       [&](const std::string& text) { return index.shown_by_a_name(text); }));
    }
}

// The names whose DOS names a new name may change: itself, the DOS names
// it is a case variant of, and the name whose alias it now shows as.
void settle_added(NameIndex& index) {
    std::vector<uint32_t> names;
    for (uint32_t i : index.added) {
        if (!index.is_live(i))
            continue;
        names.push_back(i);
        std::string_view host = index.view(i);
        if (!index.dos(i))
            continue;
        index.each_same_upper(host, [&](uint32_t j) {
            if (j != i && index.dos(j))
                names.push_back(j);
        });
        if (host.find('~') != std::string_view::npos) {
            char fcb[11];
            shown_to_fcb(ascii_upper(host), fcb);
            uint32_t holder = index.find_alias(fcb);
            if (holder != NONE)
                names.push_back(holder);
        }
    }
    index.added.clear();
    settle_aliases(index, std::move(names));
}

// The index kept for the directory of `index` now: `index` itself, or the
// one the directory was read into since (as at every look-up where its
// changes may have gone unseen). A caller may still hold the older one; a
// change of the program's own noted there alone would be missed by the
// kept one, and the aliases settled there would follow names that have
// gone since.
NameIndex& kept_for(NameIndex& index) {
    for (auto& kept : indexes)
        if (kept->key == index.key)
            return *kept;
    return index;
}

NameIndex* watched_by(int watch) {
    for (auto& index : indexes)
        if (index->watch == watch)
            return index.get();
    return nullptr;
}

void apply_notice(const struct inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
        for (auto& index : indexes)
            index->stale = true;   // notices were lost
        return;
    }
    NameIndex* index = watched_by(e.wd);
    if (!index)
        return;
    if (e.mask & (IN_IGNORED | IN_DELETE_SELF)) {
        index->stale = true;   // the directory is gone
        index->watch = -1;
        return;
    }
    index->noticed = true;
    if (e.len == 0 || !(e.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
        return;   // nothing a name changed with
    const char* name = e.name;
    uint32_t i = index->find_exact(name);
    if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
        if (i != NONE)
            index->remove(i);
        return;
    }
    // The program's own, applied when it was made.
    if (auto it = index->expected.find(name); it != index->expected.end()) {
        if (--it->second == 0)
            index->expected.erase(it);
        return;
    }
    // A name created that the index holds already was read after it came.
    if (i != NONE && (e.mask & IN_CREATE))
        return;
    uint8_t kind, link;
    const bool listed = listable_entry(index->dir.get(), name, (e.mask & IN_ISDIR) ? DT_DIR : DT_UNKNOWN, kind, link);
    if (i != NONE) {
        if (listed)
            index->set_kind(i, kind, link);
        else
            index->remove(i);
        return;
    }
    if (listed)
        index->added.push_back(index->add(name, kind, link));
}

// Applies every notice that has come, then settles the new names' aliases
// (see NameIndex for why the tables are tidied only here and in name_index).
void take_notices() {
    if (notices < 0)
        return;
    alignas(struct inotify_event) char buffer[16384];
    // A read hands over every notice that fits: one that left room for the
    // largest notice emptied the queue, and another read would find none.
    constexpr ssize_t LARGEST_NOTICE = sizeof(struct inotify_event) + NAME_MAX + 1;
    for (;;) {
        ssize_t n = read(notices, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t pos = 0; pos < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + pos);
            apply_notice(*e);
            pos += ssize_t(sizeof(struct inotify_event) + e->len);
        }
        if (ssize_t(sizeof buffer) - n >= LARGEST_NOTICE)
            break;
    }
    for (auto& index : indexes) {
        if (!index->added.empty())
            settle_added(*index);
        index->tidy();
    }
}

int runs = 0;         // dos_begin_run without its dos_end_run
uint64_t looks = 1;   // the look of the run, while there is one

int notice_scopes = 0;                // NoticesOnce alive
bool notices_read_in_scope = false;   // and the notices were read in the outermost

// The notices, read at every look-up but the later ones of a NoticesOnce.
void take_notices_once() {
    if (notice_scopes > 0 && notices_read_in_scope)
        return;
    take_notices();
    notices_read_in_scope = notice_scopes > 0;
}

// Whether a kept index still holds the names of the directory that now
// has the stamps `mtime` and `ctime`.
bool still_true(NameIndex& index, const timespec& mtime, const timespec& ctime) {
    if (index.stale)
        return false;
    const bool same = same_time(mtime, index.mtime) && same_time(ctime, index.ctime);
    if (index.watch < 0)
        return same && index.trusted;
    if (!same) {
        // Stamps that moved are explained by the notices applied since;
        // without any, the directory changed where no notice reaches.
        if (!index.noticed)
            return false;
        index.mtime = mtime;
        index.ctime = ctime;
    }
    index.noticed = false;
    return true;
}

// Whether a watch of the directory pays for its tear-down.
bool worth_watching(const NameIndex& index) {
    return watch_at_once_for_tests || index.read_ns >= watch_pays_ns;
}

// A quiet directory's index is watched from now on: it still holds when
// the stamps did not move before the watch began.
bool watched_from_now(NameIndex& index) {
    if (index.watch >= 0 || notice_fd() < 0)
        return true;
    start_watching(index);
    DirKey key;
    timespec mtime, ctime;
    return index.watch < 0 || (dir_status(index.dir.get(), key, mtime, ctime) && same_time(mtime, index.mtime) &&
                               same_time(ctime, index.ctime));
}

// Reads the directory `dir_fd`, whose reads so far took `read_ns`, into a
// new index.
std::shared_ptr<NameIndex> read_index(int dir_fd, const DirKey& key, const timespec& mtime, const timespec& ctime,
                                      int64_t read_ns) {
    auto index = std::make_shared<NameIndex>();
    index->key = key;
    index->mtime = mtime;
    index->ctime = ctime;
    index->read_ns = read_ns;
    index->dir = DirFd::owned(fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
    if (!index->dir.valid())
        return nullptr;
    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    index->trusted = quiet_for_tests ||
                     (ns_between(mtime, started) > TRUST_MARGIN_NS && ns_between(ctime, started) > TRUST_MARGIN_NS);
    // A directory changed moments ago is watched, where that pays, from
    // before it is read, so that no change after the read goes unseen;
    // else it is read again at its next use.
    if (!index->trusted && worth_watching(*index))
        start_watching(*index);
    int read_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (read_fd < 0) {
        stop_watching(*index);
        return nullptr;
    }
    {
        auto reader = std::make_unique<HostDirReader>(read_fd);
        const char* name;
        unsigned char type;
        while (reader->next(name, type)) {
            uint8_t kind, link;
            if (!is_dot_entry(name) && listable_entry(dir_fd, name, type, kind, link))
                index->add(name, kind, link);
        }
    }
    AliasJobBuilder builder(memory_of(key, false));
    for (uint32_t i = 0; i < index->count(); ++i)
        builder.note(index->view(i), index->traits(i));
    if (builder.may_collide()) {
        // Of two names that upper-case alike, one holds an upper-case letter.
        for (uint32_t i = 0; i < index->count(); ++i) {
            const std::string_view host = index->view(i);
            if ((index->traits(i) & (NAME_IS_DOS | NAME_HAS_UPPER)) != (NAME_IS_DOS | NAME_HAS_UPPER))
                continue;
            index->each_same_upper(host, [&](uint32_t j) {
                if (j != i && index->dos(j)) {
                    builder.note_variant(host);
                    builder.note_variant(index->view(j));
                }
            });
        }
    }
    const AliasJob job = builder.finish();
    if (job.hosts.empty())
        return index;
    // Some name takes an alias it has not had: the directory's memory of
    // them is made here if it has none yet.
    std::vector<std::string> aliases;
    assign_aliases(job, memory_of(key, true), aliases);
    for (uint32_t i = 0; i < index->count(); ++i) {
        const std::string_view host = index->view(i);
        auto it = std::lower_bound(job.hosts.begin(), job.hosts.end(), host);
        if (it != job.hosts.end() && *it == host)
            index->set_alias(i, aliases[size_t(it - job.hosts.begin())]);
    }
    return index;
}

void keep(std::shared_ptr<NameIndex> index) {
    size_t names = index->live();
    for (auto& kept : indexes)
        names += kept->live();
    while (!indexes.empty() && (indexes.size() >= INDEX_CACHE || names > INDEX_NAMES)) {
        auto oldest = std::min_element(indexes.begin(), indexes.end(),
                                       [](const auto& a, const auto& b) { return a->last_used < b->last_used; });
        names -= (*oldest)->live();
        stop_watching(**oldest);
        indexes.erase(oldest);
    }
    indexes.push_back(std::move(index));
}

}   // namespace

std::shared_ptr<NameIndex> name_index(int dir_fd, const DirKey* known) {
    const int64_t now = monotonic_ns();
    const uint64_t look = run_look();
    auto found_now = [&](const std::shared_ptr<NameIndex>& index) {
        index->last_used = ++use_clock;
        index->look = look;
        index->tidy();
        return index;
    };
    // Found true already in this look of a run: as it is, the run's own
    // changes applied.
    if (known && look != 0) {
        for (auto& index : indexes)
            if (index->key == *known && index->look == look && !index->stale)
                return found_now(index);
    }
    take_notices_once();
    // A watched directory known by the caller was compared with its stamps
    // moments ago: with the notices taken, it holds as it is.
    if (known) {
        for (auto& index : indexes) {
            if (index->key == *known && index->watch >= 0 && !index->stale &&
                now - index->checked_ns < STAMPS_EVERY_NS)
                return found_now(index);
        }
    }
    DirKey key;
    timespec mtime, ctime;
    if (!dir_status(dir_fd, key, mtime, ctime))
        return nullptr;
    int64_t read_ns = 0;
    for (auto it = indexes.begin(); it != indexes.end(); ++it) {
        NameIndex& found = **it;
        if (!(found.key == key))
            continue;
        read_ns = found.read_ns;
        if ((look != 0 && found.look == look && !found.stale) ||
            (still_true(found, mtime, ctime) && (!worth_watching(found) || watched_from_now(found)))) {
            found.checked_ns = now;
            return found_now(*it);
        }
        stop_watching(found);
        indexes.erase(it);
        break;
    }
    std::shared_ptr<NameIndex> index = read_index(dir_fd, key, mtime, ctime, read_ns);
    if (!index)
        return nullptr;
    index->read_ns += monotonic_ns() - now;
    index->checked_ns = now;
    // Kept also when it must be read again at its next use: it counts the
    // time of the reads that make a watch worth it.
    keep(index);
    return found_now(index);
}

void dos_begin_run() {
    if (runs++ == 0)
        end_run_look();   // what was seen before the run is looked at again
}

void dos_end_run() {
    if (runs > 0)
        --runs;
}

uint64_t run_look() {
    return runs > 0 ? looks : 0;
}

void end_run_look() {
    ++looks;
}

NoticesOnce::NoticesOnce() {
    if (notice_scopes++ == 0)
        notices_read_in_scope = false;
}

NoticesOnce::~NoticesOnce() {
    --notice_scopes;
}

std::shared_ptr<NameIndex> name_index(const OpenedDir& dir) {
    return name_index(dir.fd.get(), dir.keyed ? &dir.key : nullptr);
}

void watch_before_change(NameIndex* held) {
    NameIndex* index = held ? &kept_for(*held) : nullptr;
    // One changed moments ago is read again at its next use, or was watched
    // from its read.
    if (index && index->trusted && !index->stale && worth_watching(*index) && !watched_from_now(*index))
        index->stale = true;   // changed behind the program's back: read again at the next use
}

void note_added(NameIndex& held, const std::string& name, uint8_t kind, uint8_t link) {
    NameIndex& index = kept_for(held);
    index.noticed = true;   // the stamps moved, and this is why
    if (index.watch >= 0 && index.expected.size() < 4096)
        ++index.expected[name];
    uint32_t i = index.find_exact(name);
    if (i != NONE) {
        index.set_kind(i, kind, link);
        return;
    }
    index.added.push_back(index.add(name, kind, link));
    settle_added(index);
}

void note_removed(NameIndex& held, const std::string& name) {
    NameIndex& index = kept_for(held);
    index.noticed = true;
    uint32_t i = index.find_exact(name);
    if (i != NONE)
        index.remove(i);
}

void found_out_of_date(NameIndex& held) {
    kept_for(held).stale = true;
}

bool listed_kind(const NameIndex& index, const std::string& name, uint8_t& kind, uint8_t& link) {
    uint32_t i = index.find_exact(name);
    if (i == NONE)
        return false;
    kind = index.kind(i);
    link = index.link(i);
    return true;
}

namespace {

// The first eight bytes of a name as one number, in the names' byte order:
// most names are told apart by it without comparing their texts.
uint64_t order_key(const char* name) {
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == 0)   // the empty name's key is 0, as a shift of all 64 bits is not
            return i == 0 ? 0 : key << (8 * (8 - i));
        key = key << 8 | c;
    }
    return key;
}

}   // namespace

std::shared_ptr<const Listing> listing_part(const NameIndex& index, const std::string& after, size_t count) {
    count = std::max<size_t>(count, 1);
    // "." and ".." take their byte-order places among the names.
    constexpr uint32_t DOT = NONE - 1, DOTDOT = NONE - 2;
    auto text = [&](uint32_t i) { return i == DOT ? "." : (i == DOTDOT ? ".." : index.name(i)); };
    struct Picked {
        uint64_t key;
        uint32_t i;
    };
    auto before = [&](const Picked& a, const Picked& b) {
        return a.key != b.key ? a.key < b.key : strcmp(text(a.i), text(b.i)) < 0;
    };
    const uint64_t after_key = order_key(after.c_str());
    auto follows = [&](const char* name, uint64_t key) {
        return key != after_key ? key > after_key : strcmp(name, after.c_str()) > 0;
    };
    // The first `count` names are picked in a room of twice as many: when
    // it is full, the first `count` of it stay, and a name after all of
    // them cannot be among the first (the names differ), so it is not
    // taken. A directory of many names costs no more memory than a small
    // one, and its names are passed over once.
    const size_t room = 2 * count;
    std::vector<Picked> picked;
    picked.reserve(std::min<size_t>(size_t(index.live()) + 2, room));
    auto part = std::make_shared<Listing>();
    bool bounded = false;
    Picked bound{};
    auto keep_first = [&] {
        std::nth_element(picked.begin(), picked.begin() + long(count), picked.end(), before);
        bound = picked[count];
        bounded = true;
        picked.resize(count);
        part->more = true;
    };
    auto take = [&](uint32_t i, const char* name) {
        const uint64_t key = order_key(name);
        if (!follows(name, key))
            return;
        const Picked p{key, i};
        if (bounded && !before(p, bound))
            return;
        if (picked.size() == room)
            keep_first();
        if (!bounded || before(p, bound))
            picked.push_back(p);
    };
    for (uint32_t i : {DOT, DOTDOT})
        take(i, text(i));
    for (uint32_t i = 0; i < index.count(); ++i)
        if (index.is_live(i))
            take(i, index.name(i));
    if (picked.size() > count)
        keep_first();
    std::sort(picked.begin(), picked.end(), before);
    part->entries.reserve(picked.size());
    for (const Picked& p : picked) {
        const uint32_t i = p.i;
        ListEntry e{uint32_t(part->names.size()), {}, KIND_DOTS, 0};
        if (i == DOT || i == DOTDOT) {
            shown_to_fcb(text(i), e.fcb);
        } else {
            if (!index.shown(i, e.fcb))
                continue;   // a name no DOS name was settled for: never shown blank
            e.kind = index.kind(i);
            e.link = index.link(i);
        }
        part->names.append(text(i));
        part->names.push_back('\0');
        part->entries.push_back(e);
    }
    return part;
}

bool shown_fcb(const NameIndex& index, const std::string& host, char fcb[11]) {
    uint32_t i = index.find_exact(host);
    return i != NONE && index.shown(i, fcb);
}

std::shared_ptr<const Listing> get_listing(int dir_fd) {
    std::shared_ptr<NameIndex> index = name_index(dir_fd);
    return index ? listing_part(*index, std::string(), LISTING_PART) : nullptr;
}

std::shared_ptr<const Listing> get_listing_after(int dir_fd, const std::string& after, size_t count) {
    std::shared_ptr<NameIndex> index = name_index(dir_fd);
    return index ? listing_part(*index, after, count) : nullptr;
}

void forget_listings() {
    take_notices();
    for (auto& index : indexes)
        stop_watching(*index);
    indexes.clear();
}

std::string ambiguous_name;

namespace {

// The one host name the typed text matches case-insensitively, else an
// alias or a DOS name it is cut to. A DOS name knows no case, so one that
// matches several host names, as Readme or README does README, ReadMe and
// readme, names none of them: a choice would be a guess that could
// overwrite or remove the wrong file. It is refused (AMBIGUOUS), and each
// of them is reached by its alias. A text that is no DOS name can only be
// meant as a host name: typed exactly as one, it names that one.
constexpr uint32_t AMBIGUOUS = NONE - 1;

uint32_t find_typed(const NameIndex& index, const std::string& typed);

}   // namespace

namespace {

bool typed_as_a_name(const std::string& typed) {
    return !(typed.empty() || typed == "." || typed == ".." || typed.find_first_of("?*/") != std::string::npos);
}

}   // namespace

bool lookup_again(const NameIndex& was, const std::string& typed, std::string& host) {
    if (!typed_as_a_name(typed))
        return false;
    std::shared_ptr<NameIndex> index = name_index(was.dir.get(), &was.key);
    const uint32_t found = index ? find_typed(*index, typed) : NONE;
    if (found == AMBIGUOUS)
        ambiguous_name = typed;
    if (found == NONE || found == AMBIGUOUS)
        return false;
    host = index->name(found);
    return true;
}

bool lookup_component(const OpenedDir& dir, const std::string& typed, std::string& host,
                      std::shared_ptr<NameIndex>* used, bool* ambiguous) {
    if (!typed_as_a_name(typed))
        return false;
    std::shared_ptr<NameIndex> index = name_index(dir);
    if (!index)
        return false;
    const uint32_t found = find_typed(*index, typed);
    if (used)
        *used = index;
    if (found == AMBIGUOUS) {
        ambiguous_name = typed;
        if (ambiguous)
            *ambiguous = true;
    }
    if (found == NONE || found == AMBIGUOUS)
        return false;
    host = index->name(found);
    return true;
}

namespace {

uint32_t find_typed(const NameIndex& index_, const std::string& typed) {
    const NameIndex* index = &index_;
    uint32_t exact = NONE, found = NONE;
    int matches = 0;
    index->each_same_upper(typed, [&](uint32_t i) {
        if (typed == index->name(i))
            exact = i;
        found = i;
        ++matches;
    });
    if (matches > 1)
        return exact != NONE && !is_dos_name(typed) ? exact : AMBIGUOUS;
    if (found == NONE) {
        // The DOS name the typed text is cut to: an alias, or a DOS name
        // shown as itself.
        char fcb[11];
        if (!cut_to_fcb(typed, fcb, false))
            return NONE;
        found = index->find_alias(fcb);
        // Typed as its DOS name already (as a copy names its output), the
        // names that show it are those just found not to be there.
        const std::string shown = fcb_to_shown(fcb);
        if (found == NONE && !same_upper_text(shown, typed)) {
            index->each_same_upper(shown, [&](uint32_t i) {
                char own[11];
                if (index->shown(i, own) && memcmp(own, fcb, 11) == 0 &&
                    (found == NONE || strcmp(index->name(i), index->name(found)) < 0))
                    found = i;
            });
        }
    }
    return found;
}

}   // namespace

void platform_test_without_notices(bool without) {
    forget_listings();
    notices_refused_for_tests = without;
}

void platform_test_quiet_directories(bool quiet) {
    forget_listings();
    quiet_for_tests = quiet;
}

void platform_test_watch_at_once(bool at_once) {
    forget_listings();
    watch_at_once_for_tests = at_once;
}

void platform_test_watch_pays_after(int64_t ns) {
    forget_listings();
    watch_pays_ns = ns < 0 ? WATCH_PAYS_NS : ns;
}
