// The emulated LIM EMS driver (INT 67h). Logical pages live in one memfd
// (a temporary file removed at once, where the host makes no memfd);
// the page frame is four 16 KB windows mapped onto it with MAP_SHARED, so
// two physical pages show the same bytes exactly when they map the same
// logical page. TOLVANE_EMS=off removes the driver, TOLVANE_EMS_FAIL
// injects status codes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"

namespace {

constexpr size_t EMS_PAGE = 16384;
constexpr int EMS_PHYSICAL_PAGES = 4;
constexpr uint16_t EMS_TOTAL_PAGES = 512;   // 8 MB of expanded memory
constexpr uint16_t EMS_HANDLES = 64;        // handle 0 belongs to the system
constexpr uint16_t EMS_FRAME_SEGMENT = 0xE000;
constexpr uint16_t EMS_UNMAP = 0xFFFF;   // logical page that unmaps (LIM 4.0)
constexpr int INJECTED_BUSY_CALLS = 3;

// LIM status codes (AH on return)
constexpr int EMS_OK = 0x00;
constexpr int EMS_INTERNAL_ERROR = 0x80;
constexpr int EMS_BUSY = 0x82;
constexpr int EMS_BAD_HANDLE = 0x83;
constexpr int EMS_BAD_FUNCTION = 0x84;
constexpr int EMS_NO_HANDLES = 0x85;
constexpr int EMS_TOO_MANY_PAGES = 0x87;     // more than the driver has in all
constexpr int EMS_NOT_ENOUGH_PAGES = 0x88;   // more than are free now
constexpr int EMS_ZERO_PAGES = 0x89;
constexpr int EMS_BAD_LOGICAL_PAGE = 0x8A;
constexpr int EMS_BAD_PHYSICAL_PAGE = 0x8B;

struct EmsHandle {
    bool used = false;
    std::vector<uint16_t> pages;   // pool page of each logical page
};

struct Fault {
    uint8_t function;
    uint8_t status;
    int busy_left;   // an injected 82h lasts this many calls
};

bool present = false;
int memfd = -1;
uint8_t* frame = nullptr;
std::vector<bool> page_used;
EmsHandle ems_handles[EMS_HANDLES];
std::vector<Fault> faults;
int mapped_page[EMS_PHYSICAL_PAGES];   // pool page shown in each window, -1 none

// An unmapped window shows private zero memory, never another handle's page.
bool unmap_window(int physical) {
    void* at = frame + size_t(physical) * EMS_PAGE;
    return mmap(at, EMS_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
}

void teardown() {
    if (frame)
        munmap(frame, EMS_PAGE * EMS_PHYSICAL_PAGES);
    if (memfd >= 0)
        close(memfd);
    frame = nullptr;
    memfd = -1;
    present = false;
    page_used.clear();
    for (EmsHandle& h : ems_handles)
        h = EmsHandle{};
    faults.clear();
}

bool parse_faults(const char* text) {
    const char* p = text;
    while (*p) {
        char* end;
        unsigned long function = strtoul(p, &end, 16);
        if (end == p || *end != ':' || function > 0xFF)
            return false;
        p = end + 1;
        unsigned long status = strtoul(p, &end, 16);
        if (end == p || status > 0xFF || (*end != 0 && *end != ','))
            return false;
        faults.push_back(Fault{uint8_t(function), uint8_t(status), INJECTED_BUSY_CALLS});
        p = *end ? end + 1 : end;
    }
    return true;
}

uint16_t free_pages() {
    uint16_t n = 0;
    for (bool used : page_used)
        n += used ? 0 : 1;
    return n;
}

bool valid_handle(uint16_t dx) {
    return dx > 0 && dx < EMS_HANDLES && ems_handles[dx].used;
}

int allocate(uint16_t& bx, uint16_t& dx) {
    if (bx == 0)
        return EMS_ZERO_PAGES;
    if (bx > EMS_TOTAL_PAGES)
        return EMS_TOO_MANY_PAGES;
    if (bx > free_pages())
        return EMS_NOT_ENOUGH_PAGES;
    uint16_t handle = 1;
    while (handle < EMS_HANDLES && ems_handles[handle].used)
        ++handle;
    if (handle == EMS_HANDLES)
        return EMS_NO_HANDLES;
    EmsHandle& h = ems_handles[handle];
    h.used = true;
    for (uint16_t page = 0; page < EMS_TOTAL_PAGES && h.pages.size() < bx; ++page) {
        if (!page_used[page]) {
            page_used[page] = true;
            h.pages.push_back(page);
        }
    }
    dx = handle;
    return EMS_OK;
}

int map_page(uint8_t physical, uint16_t logical, uint16_t handle) {
    if (!valid_handle(handle))
        return EMS_BAD_HANDLE;
    if (physical >= EMS_PHYSICAL_PAGES)
        return EMS_BAD_PHYSICAL_PAGE;
    if (logical == EMS_UNMAP) {
        mapped_page[physical] = -1;
        return unmap_window(physical) ? EMS_OK : EMS_INTERNAL_ERROR;
    }
    const EmsHandle& h = ems_handles[handle];
    if (logical >= h.pages.size())
        return EMS_BAD_LOGICAL_PAGE;
    uint16_t page = h.pages[logical];
    void* at = frame + size_t(physical) * EMS_PAGE;
    if (mmap(at, EMS_PAGE, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, memfd, off_t(page) * off_t(EMS_PAGE)) ==
        MAP_FAILED)
        return EMS_INTERNAL_ERROR;
    mapped_page[physical] = page;
    return EMS_OK;
}

int deallocate(uint16_t handle) {
    if (!valid_handle(handle))
        return EMS_BAD_HANDLE;
    EmsHandle& h = ems_handles[handle];
    for (uint16_t page : h.pages) {
        for (int p = 0; p < EMS_PHYSICAL_PAGES; ++p) {
            if (mapped_page[p] == page) {
                unmap_window(p);
                mapped_page[p] = -1;
            }
        }
        // The next owner of the page starts from zeros, not from old data.
        host_zero_range(memfd, off_t(page) * off_t(EMS_PAGE), off_t(EMS_PAGE));
        page_used[page] = false;
    }
    h = EmsHandle{};
    return EMS_OK;
}

}   // namespace

void ems_init() {
    teardown();
    const char* setting = getenv("TOLVANE_EMS");
    if (setting && strcmp(setting, "off") == 0)
        return;
    if (setting && *setting && strcmp(setting, "on") != 0)
        warn_setting(std::string("TOLVANE_EMS=") + setting + ": not on or off");
    const char* fail = getenv("TOLVANE_EMS_FAIL");
    if (fail && *fail && !parse_faults(fail)) {
        warn_setting(std::string("TOLVANE_EMS_FAIL=") + fail + ": expected <function hex>:<status hex>");
        faults.clear();
    }
    memfd = host_private_memory("tolvane-ems");
    if (memfd < 0 || ftruncate(memfd, off_t(EMS_TOTAL_PAGES) * off_t(EMS_PAGE)) != 0) {
        teardown();
        return;   // no driver, as on a machine without EMS
    }
    void* at = mmap(nullptr, EMS_PAGE * EMS_PHYSICAL_PAGES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        teardown();
        return;
    }
    frame = static_cast<uint8_t*>(at);
    for (int& p : mapped_page)
        p = -1;
    page_used.assign(EMS_TOTAL_PAGES, false);
    present = true;
}

int ems_interrupt(uint8_t function, uint8_t al, uint16_t& bx, uint16_t& dx) {
    if (!present)
        return -1;
    for (Fault& f : faults) {
        if (f.function != function)
            continue;
        if (f.status != EMS_BUSY)
            return f.status;
        if (f.busy_left > 0) {
            --f.busy_left;
            return EMS_BUSY;
        }
    }
    switch (function) {
    case 0x40:   // get status
        return EMS_OK;
    case 0x41:   // get page frame segment
        bx = EMS_FRAME_SEGMENT;
        return EMS_OK;
    case 0x42:   // get unallocated page count
        bx = free_pages();
        dx = EMS_TOTAL_PAGES;
        return EMS_OK;
    case 0x43:
        return allocate(bx, dx);
    case 0x44:
        return map_page(al, bx, dx);
    case 0x45:
        return deallocate(dx);
    default:
        return EMS_BAD_FUNCTION;
    }
}

uint8_t* ems_page_frame() {
    return present ? frame : nullptr;
}
