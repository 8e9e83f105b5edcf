// DOS names for host directory entries: which host names DOS can show as
// they are, VFAT-style aliases for the others, the listing of a directory
// in byte order with a small cache, and the look-up of a typed name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

void set_shown(ListEntry& e, const std::string& shown) {
    size_t n = std::min(shown.size(), sizeof e.shown - 1);
    memcpy(e.shown, shown.data(), n);
    e.shown[n] = 0;
    shown_to_fcb(e.shown, e.fcb);
}

// The VFAT-style alias: up to six allowed characters of the name part (less
// when the number needs more digits, so it stays 8 + 3), '~', the number,
// and up to three allowed characters after the last dot.
std::string alias_base(const std::string& host, std::string& ext) {
    size_t start = host.find_first_not_of('.');
    std::string rest = start == std::string::npos ? std::string() : host.substr(start);
    size_t dot = rest.rfind('.');
    std::string name_part = dot == std::string::npos ? rest : rest.substr(0, dot);
    std::string ext_part = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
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

// Fills the shown names and both maps of a listing whose entries hold their
// host names in byte order.
void name_entries(Listing& l) {
    const size_t n = l.entries.size();
    l.by_upper.reserve(n);
    std::vector<bool> collides(n, false);
    for (size_t i = 0; i < n; ++i) {
        ListEntry& e = l.entries[i];
        if (e.kind == KIND_DOTS) {
            set_shown(e, e.host);
            continue;
        }
        auto [it, fresh] = l.by_upper.emplace(upper_ascii(e.host), uint32_t(i));
        if (!fresh) {
            collides[it->second] = true;
            collides[i] = true;
        }
    }
    l.by_shown.reserve(n);
    std::vector<size_t> need_alias;
    for (size_t i = 0; i < n; ++i) {
        ListEntry& e = l.entries[i];
        if (e.kind == KIND_DOTS)
            continue;
        if (is_dos_name(e.host) && !collides[i]) {
            std::string shown = upper_ascii(e.host);
            set_shown(e, shown);
            l.by_shown.emplace(shown, uint32_t(i));
        } else {
            need_alias.push_back(i);
        }
    }
    // Next number to try for each base and extension: every smaller number
    // was taken when last tried, and taken names stay taken.
    std::unordered_map<std::string, unsigned> next_number;
    for (size_t i : need_alias) {
        ListEntry& e = l.entries[i];
        std::string ext;
        std::string base = alias_base(e.host, ext);
        std::string key = base + '.' + ext;
        unsigned& number = next_number.try_emplace(key, 1u).first->second;
        for (;; ++number) {
            std::string digits = std::to_string(number);
            size_t keep = std::min(base.size(), size_t(7) - std::min<size_t>(digits.size(), 7));
            std::string candidate = base.substr(0, keep) + '~' + digits;
            if (!ext.empty())
                candidate += '.' + ext;
            if (l.by_upper.count(candidate) || l.by_shown.count(candidate))
                continue;
            set_shown(e, candidate);
            l.by_shown.emplace(candidate, uint32_t(i));
            ++number;
            break;
        }
    }
}

// Reads a directory: one pass of readdir, a stat only where the entry type
// does not tell whether the entry is listed.
std::shared_ptr<Listing> read_listing(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return nullptr;
    }
    auto l = std::make_shared<Listing>();
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    l->mtime = st.st_mtim;
    l->ctime = st.st_ctim;
    l->trusted = ns_between(st.st_mtim, started) > TRUST_MARGIN_NS &&
                 ns_between(st.st_ctim, started) > TRUST_MARGIN_NS;
    for (const char* dots : {".", ".."}) {
        ListEntry e{};
        e.host = dots;
        e.kind = KIND_DOTS;
        l->entries.push_back(std::move(e));
    }
    while (dirent* de = readdir(d)) {
        const char* name = de->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        ListEntry e{};
        switch (de->d_type) {
        case DT_REG:
            e.kind = KIND_FILE;
            break;
        case DT_DIR:
            e.kind = KIND_DIR;
            break;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat es;
            if (fstatat(dirfd(d), name, &es, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            e.link = S_ISLNK(es.st_mode);
            if (e.link && fstatat(dirfd(d), name, &es, 0) != 0)
                continue;   // a dangling link is not listed
            if (S_ISREG(es.st_mode))
                e.kind = KIND_FILE;
            else if (S_ISDIR(es.st_mode))
                e.kind = KIND_DIR;
            else
                continue;
            break;
        }
        default:
            continue;   // devices, sockets and FIFOs are not listed
        }
        e.host = name;
        l->entries.push_back(std::move(e));
    }
    closedir(d);
    std::sort(l->entries.begin(), l->entries.end(),
              [](const ListEntry& a, const ListEntry& b) { return a.host < b.host; });
    name_entries(*l);
    return l;
}

}  // namespace

bool dos_name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool is_dos_name(const std::string& host) {
    size_t dot = host.find('.');
    size_t name_len = dot == std::string::npos ? host.size() : dot;
    if (name_len < 1 || name_len > 8)
        return false;
    for (size_t i = 0; i < name_len; ++i)
        if (!dos_name_char(static_cast<unsigned char>(host[i])))
            return false;
    if (dot == std::string::npos)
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

void assign_dos_names(const std::vector<std::string>& hosts, const std::vector<bool>& listed,
                      std::vector<std::string>& shown) {
    Listing l;
    std::vector<size_t> index;
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (i < listed.size() && !listed[i])
            continue;
        ListEntry e{};
        e.host = hosts[i];
        e.kind = KIND_FILE;
        l.entries.push_back(std::move(e));
        index.push_back(i);
    }
    name_entries(l);
    shown.assign(hosts.size(), std::string());
    for (size_t k = 0; k < index.size(); ++k)
        shown[index[k]] = l.entries[k].shown;
}

std::shared_ptr<const Listing> get_listing(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    for (auto& c : cache) {
        if (c && c->trusted && c->dev == st.st_dev && c->ino == st.st_ino &&
            same_time(c->mtime, st.st_mtim) && same_time(c->ctime, st.st_ctim))
            return c;
    }
    std::shared_ptr<Listing> fresh = read_listing(dir);
    if (!fresh)
        return nullptr;
    if (fresh->trusted) {
        for (auto& c : cache)
            if (c && c->dev == fresh->dev && c->ino == fresh->ino)
                c.reset();
        cache[cache_next] = fresh;
        cache_next = (cache_next + 1) % LISTING_CACHE;
    }
    return fresh;
}

void forget_listings() {
    for (auto& c : cache)
        c.reset();
}

bool lookup_component(const std::string& dir_host, const std::string& typed, std::string& host) {
    if (typed.empty() || typed == "." || typed == ".." ||
        typed.find_first_of("?*") != std::string::npos)
        return false;
    std::string base = dir_host == "/" ? std::string("/") : dir_host + '/';
    struct stat st;
    // Names as the program stores or shows them: the host name itself, or
    // its lower-case form, are found without reading the directory.
    const std::string lower = lower_ascii(typed);
    for (const std::string* guess : {&typed, &lower}) {
        if (guess == &lower && lower == typed)
            break;
        if (stat((base + *guess).c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            host = *guess;
            return true;
        }
    }
    std::shared_ptr<const Listing> l = get_listing(dir_host);
    if (!l)
        return false;
    auto it = l->by_upper.find(upper_ascii(typed));
    if (it != l->by_upper.end()) {
        host = l->entries[it->second].host;
        return true;
    }
    char fcb[11];
    if (!cut_to_fcb(typed, fcb, false))
        return false;
    auto shown = l->by_shown.find(fcb_to_shown(fcb));
    if (shown == l->by_shown.end())
        return false;
    host = l->entries[shown->second].host;
    return true;
}

std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names) {
    std::vector<size_t> order(host_names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
    std::vector<std::string> sorted;
    for (size_t i : order)
        sorted.push_back(host_names[i]);
    std::vector<std::string> shown;
    assign_dos_names(sorted, {}, shown);
    std::vector<std::string> result(host_names.size());
    for (size_t k = 0; k < order.size(); ++k)
        result[order[k]] = shown[k];
    return result;
}
