// Directory searches: the FCB search (11h/12h), find first/next (4Eh/4Fh)
// and the FCB wildcard delete (13h), over a directory listing in byte
// order of host names, with DOS's rules for the search attribute.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/platform_internal.h"

namespace {

// One search in progress. The listing is a snapshot; each entry is looked
// at again (stat) only when its name matches.
struct Search {
    std::shared_ptr<const Listing> listing;
    size_t next = 0;
    char pattern[11];
    uint8_t attr = 0;
    int drive = 0;
    std::vector<std::string> dir;   // logical directory searched
    std::string dir_host;
    bool single = false;            // a find without wildcards: one answer
};

Search fcb_search;
Search find_search;

bool fcb_matches(const char pattern[11], const char fcb[11]) {
    for (int i = 0; i < 11; ++i) {
        char p = pattern[i];
        if (p == '?')
            continue;
        if (p >= 'a' && p <= 'z')
            p = char(p - 'a' + 'A');
        if ((p & 0x7F) != fcb[i])
            return false;
    }
    return true;
}

// Hidden, system and directory entries need their bit in the search
// attribute; read-only and archive never keep an entry out.
bool admitted(uint8_t entry_attr, uint8_t search_attr) {
    return (entry_attr & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY) & ~search_attr) == 0;
}

bool describe(const Search& s, const ListEntry& e, DosDirEntry& out) {
    if (e.kind == KIND_DOTS && s.dir.empty())
        return false;   // a root has no "." or ".."
    if (e.kind != KIND_FILE && !(s.attr & ATTR_DIRECTORY))
        return false;
    std::string path;
    if (e.kind == KIND_DOTS) {
        std::vector<std::string> target = s.dir;
        if (e.host == "..")
            target.pop_back();
        path = host_path(s.drive, target);
    } else {
        path = host_path(s.drive, s.dir, e.host);
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    uint8_t attr = e.kind == KIND_DOTS ? ATTR_DIRECTORY : host_attributes(path, e.host, st);
    if (!admitted(attr, s.attr))
        return false;
    memset(&out, 0, sizeof out);
    memcpy(out.name, e.shown, sizeof out.name);
    memcpy(out.fcb, e.fcb, sizeof out.fcb);
    out.attr = attr;
    out.size = (attr & ATTR_DIRECTORY) ? 0 : clamp_size(st.st_size);
    pack_dos_time(st.st_mtim, out.time, out.date);
    return true;
}

int search_next(Search& s, DosDirEntry& found) {
    if (!s.listing)
        return DOSERR_NO_MORE_FILES;
    const std::vector<ListEntry>& entries = s.listing->entries;
    while (s.next < entries.size()) {
        const ListEntry& e = entries[s.next++];
        if (fcb_matches(s.pattern, e.fcb) && describe(s, e, found))
            return DOS_OK;
    }
    s.listing.reset();
    return DOSERR_NO_MORE_FILES;
}

int search_start(Search& s, int drive, const std::vector<std::string>& dir, const char pattern[11],
                 uint8_t attr) {
    s = Search{};
    s.drive = drive;
    s.dir = dir;
    s.dir_host = host_path(drive, dir);
    s.attr = attr;
    memcpy(s.pattern, pattern, 11);
    s.listing = get_listing(s.dir_host);
    return s.listing ? DOS_OK : DOSERR_PATH_NOT_FOUND;
}

}  // namespace

void reset_searches() {
    fcb_search = Search{};
    find_search = Search{};
}

int dos_fcb_search_first(const char* pattern11, uint8_t search_attr, DosDirEntry& found) {
    int d = current_drive_index;
    if (search_start(fcb_search, d, drives[d].cwd, pattern11, search_attr) != DOS_OK)
        return DOSERR_NO_MORE_FILES;
    return search_next(fcb_search, found);
}

int dos_fcb_search_next(DosDirEntry& found) {
    return search_next(fcb_search, found);
}

int dos_find_first(const char* path, uint8_t search_attr, DosDirEntry& found) {
    find_search = Search{};
    Resolved r;
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (r.last.empty())
        return DOSERR_NO_MORE_FILES;   // a directory named by a trailing separator
    if (r.last.find_first_of("?*") != std::string::npos) {
        char pattern[11];
        if (!cut_to_fcb(r.last, pattern, true))
            return DOSERR_NO_MORE_FILES;
        if (search_start(find_search, r.drive, r.dir, pattern, search_attr) != DOS_OK)
            return DOSERR_PATH_NOT_FOUND;
        return search_next(find_search, found);
    }
    if (!r.exists || (r.dots && r.dots_at_root))
        return DOSERR_FILE_NOT_FOUND;
    if (r.dots) {
        // "." and ".." of a subdirectory: the directory itself and its parent
        struct stat st;
        if (!(search_attr & ATTR_DIRECTORY) || stat(host_path(r.drive, r.dir).c_str(), &st) != 0)
            return DOSERR_FILE_NOT_FOUND;
        memset(&found, 0, sizeof found);
        memcpy(found.name, r.last.c_str(), r.last.size() + 1);
        shown_to_fcb(r.last, found.fcb);
        found.attr = ATTR_DIRECTORY;
        pack_dos_time(st.st_mtim, found.time, found.date);
        return DOS_OK;
    }
    Search s;
    s.drive = r.drive;
    s.attr = search_attr;
    s.dir = r.dir;
    std::shared_ptr<const Listing> l = get_listing(host_path(r.drive, r.dir));
    if (!l)
        return DOSERR_FILE_NOT_FOUND;
    auto it = std::lower_bound(l->entries.begin(), l->entries.end(), r.name,
                               [](const ListEntry& x, const std::string& h) { return x.host < h; });
    if (it == l->entries.end() || it->host != r.name)
        return DOSERR_FILE_NOT_FOUND;
    const ListEntry& e = *it;
    if (!describe(s, e, found))
        return DOSERR_FILE_NOT_FOUND;
    return DOS_OK;
}

int dos_find_next(DosDirEntry& found) {
    return search_next(find_search, found);
}

int dos_fcb_delete(const char* pattern11, uint8_t search_attr) {
    int d = current_drive_index;
    Search s;
    if (search_start(s, d, drives[d].cwd, pattern11, search_attr & ~ATTR_DIRECTORY) != DOS_OK)
        return DOSERR_PATH_NOT_FOUND;
    if (!inside_root(d, s.dir_host))
        return DOSERR_ACCESS_DENIED;
    int deleted = 0;
    DosDirEntry found;
    while (search_next(s, found) == DOS_OK) {
        if (found.attr & (ATTR_READ_ONLY | ATTR_DIRECTORY))
            continue;
        const ListEntry& e = s.listing->entries[s.next - 1];
        std::string path = host_path(d, s.dir, e.host);
        struct stat st;
        uint64_t size = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
        if (unlink(path.c_str()) == 0) {   // a link goes, not what it points to
            ++deleted;
            if (drives[d].used_known)
                drives[d].used -= std::min(drives[d].used, size);
        }
    }
    return deleted ? DOS_OK : DOSERR_FILE_NOT_FOUND;
}
