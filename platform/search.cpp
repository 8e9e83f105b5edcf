// Directory searches: the FCB search (11h/12h), find first/next (4Eh/4Fh)
// and the FCB wildcard delete (13h), over a directory listing in byte
// order of host names, with DOS's rules for the search attribute.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/platform_internal.h"

namespace {

// One search in progress, over the listing of a directory part by part
// (a small directory is one part). Each entry is looked at (stat, and the
// extended attribute for its DOS bits) only when its name matches.
struct Search {
    std::shared_ptr<const Listing> part;
    size_t next = 0;
    size_t next_part = LISTING_PART;   // entries asked for with the next part
    char pattern[11];
    uint8_t attr = 0;
    int drive = 0;
    std::vector<std::string> dir;   // logical directory searched
    OpenedDir at;                   // that directory, open for the whole search
    bool names_only = false;        // name, directory bit and link flag only
};

Search fcb_search;
Search find_search;

bool fcb_matches(const char pattern[11], const char fcb[11]) {
    for (int i = 0; i < 11; ++i) {
        char p = pattern[i];
        if (p == '?')
            continue;
        if ((ascii_upper(p) & 0x7F) != fcb[i])
            return false;
    }
    return true;
}

// Hidden, system and directory entries need their bit in the search
// attribute; read-only and archive never keep an entry out.
bool admitted(uint8_t entry_attr, uint8_t search_attr) {
    return (entry_attr & ATTR_ANY_ENTRY & ~search_attr) == 0;
}

// The names of a found entry, whatever else the search reports.
void fill_names(DosDirEntry& out, const char* host, const ListEntry& e, uint8_t attr) {
    memset(&out, 0, sizeof out);
    std::string shown = fcb_to_shown(e.fcb);
    memcpy(out.name, shown.c_str(), std::min(shown.size() + 1, sizeof out.name));
    out.name[sizeof out.name - 1] = 0;
    memcpy(out.fcb, e.fcb, sizeof out.fcb);
    out.attr = attr;
    out.is_link = e.link;
    out.aliased = same_upper_text(host, shown) ? 0 : 1;
}

bool describe(const Search& s, const char* host, const ListEntry& e, DosDirEntry& out) {
    if (e.kind == KIND_DOTS && s.dir.empty())
        return false;   // a root has no "." or ".."
    if (e.kind != KIND_FILE && !(s.attr & ATTR_DIRECTORY))
        return false;
    if (s.names_only) {
        // The directory entry tells all of it; hidden and system are read
        // only where the search attribute could keep the entry out.
        const uint8_t dir_bit = e.kind == KIND_FILE ? 0 : ATTR_DIRECTORY;
        if ((s.attr & (ATTR_HIDDEN | ATTR_SYSTEM)) != (ATTR_HIDDEN | ATTR_SYSTEM) && e.kind != KIND_DOTS &&
            !admitted(host_hidden_system(s.drive, s.dir, s.at, host, dir_bit != 0), s.attr))
            return false;
        fill_names(out, host, e, dir_bit);
        return true;
    }
    struct stat st;
    if (e.kind == KIND_DOTS) {
        // "." is the directory searched, ".." its parent on the logical path.
        if (host[1] != '.') {
            if (fstat(s.at.fd.get(), &st) != 0)
                return false;
        } else {
            std::vector<std::string> parent(s.dir.begin(), s.dir.end() - 1);
            OpenedDir up;
            if (open_dir(s.drive, parent, up) != 0 || fstat(up.fd.get(), &st) != 0)
                return false;
        }
    } else if (fstatat(s.at.fd.get(), host, &st, 0) != 0) {
        return false;
    }
    if (!(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    uint8_t attr = e.kind == KIND_DOTS ? ATTR_DIRECTORY : host_attributes(s.drive, s.dir, s.at, host, st);
    if (!admitted(attr, s.attr))
        return false;
    fill_names(out, host, e, attr);
    out.size = (attr & ATTR_DIRECTORY) ? 0 : clamp_size(st.st_size);
    pack_dos_time(st.st_mtim, out.time, out.date);
    return true;
}

// The search is over: the listing part and the directory are let go.
void end_search(Search& s) {
    s.part.reset();
    s.at = OpenedDir{};
}

int search_next(Search& s, DosDirEntry& found) {
    while (s.part) {
        const std::vector<ListEntry>& entries = s.part->entries;
        while (s.next < entries.size()) {
            const ListEntry& e = entries[s.next++];
            if (fcb_matches(s.pattern, e.fcb) && describe(s, s.part->host_of(e), e, found))
                return DOS_OK;
        }
        if (!s.part->more || entries.empty())
            break;
        // The next part starts after the last name of this one, so entries
        // deleted meanwhile (as the FCB delete does) change nothing.
        std::string after = s.part->host_of(entries.back());
        s.part.reset();   // one part at a time
        s.part = get_listing_after(s.at.fd.get(), after, s.next_part);
        s.next_part = std::min(s.next_part * 2, LISTING_PART_MAX);
        s.next = 0;
    }
    end_search(s);
    return DOSERR_NO_MORE_FILES;
}

int search_start(Search& s, int drive, const std::vector<std::string>& dir, const char pattern[11],
                 uint8_t attr) {
    s = Search{};
    s.drive = drive;
    s.dir = dir;
    s.attr = attr;
    memcpy(s.pattern, pattern, 11);
    if (open_dir(drive, dir, s.at) != 0)
        return DOSERR_PATH_NOT_FOUND;
    s.part = get_listing(s.at.fd.get());
    if (!s.part) {
        end_search(s);
        return DOSERR_PATH_NOT_FOUND;
    }
    return DOS_OK;
}

}   // namespace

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

int dos_fcb_search_first_names(const char* pattern11, uint8_t search_attr, DosDirEntry& found) {
    int d = current_drive_index;
    if (search_start(fcb_search, d, drives[d].cwd, pattern11, search_attr) != DOS_OK)
        return DOSERR_NO_MORE_FILES;
    fcb_search.names_only = true;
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
    if (has_wildcard(r.last)) {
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
        if (!(search_attr & ATTR_DIRECTORY) || fstat(r.at.fd.get(), &st) != 0)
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
    s.at = std::move(r.at);
    std::shared_ptr<NameIndex> names = r.names ? r.names : name_index(s.at);
    ListEntry e{};
    if (!names || !listed_kind(*names, r.name, e.kind, e.link) || !shown_fcb(*names, r.name, e.fcb))
        return DOSERR_FILE_NOT_FOUND;
    if (!describe(s, r.name.c_str(), e, found))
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
    if (s.at.outside)
        return DOSERR_ACCESS_DENIED;
    const int dir = s.at.fd.get();
    std::shared_ptr<NameIndex> names = name_index(s.at);
    int deleted = 0;
    DosDirEntry found;
    while (search_next(s, found) == DOS_OK) {
        const ListEntry& e = s.part->entries[s.next - 1];
        // A link goes as a link, whatever its target's read-only bit.
        if ((found.attr & ATTR_DIRECTORY) || ((found.attr & ATTR_READ_ONLY) && !e.link))
            continue;
        const char* host = s.part->host_of(e);
        struct stat st;
        uint64_t size =
            fstatat(dir, host, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
        watch_before_change(names.get());
        before_act();
        if (unlinkat(dir, host, 0) == 0) {   // a link goes, not what it points to
            ++deleted;
            if (names)
                note_removed(*names, host);
            if (drives[d].used_known)
                drives[d].used -= std::min(drives[d].used, size);
        }
    }
    return deleted ? DOS_OK : DOSERR_FILE_NOT_FOUND;
}
