// DOS memory blocks (48h/49h) from the host allocator, with the total that
// is handed out capped by TOLVANE_DOS_MEMORY so that small machines can be
// imitated.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/platform_internal.h"

namespace {

// Each block is preceded by its size, so dos_free can give it back to the
// count. `generation` keeps blocks of an earlier initialisation out of it.
struct alignas(std::max_align_t) BlockHeader {
    size_t size;
    unsigned generation;
};

size_t memory_cap = SIZE_MAX;   // SIZE_MAX: no cap
size_t handed_out = 0;
unsigned generation = 1;

size_t left_under_cap() {
    if (memory_cap == SIZE_MAX)
        return SIZE_MAX;
    return memory_cap > handed_out ? memory_cap - handed_out : 0;
}

}   // namespace

void memory_init() {
    ++generation;
    handed_out = 0;
    memory_cap = SIZE_MAX;
    const char* text = getenv("TOLVANE_DOS_MEMORY");
    if (!text || !*text)
        return;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = strtoull(text, &end, 10);
    unsigned long long unit = 1;
    if (*end == 'K' || *end == 'k')
        unit = 1024, ++end;
    else if (*end == 'M' || *end == 'm')
        unit = 1024 * 1024, ++end;
    // strtoull also takes blanks and a sign, and "-5" as a huge number.
    const bool digits_first = isdigit(static_cast<unsigned char>(text[0])) != 0;
    if (!digits_first || *end != 0 || errno != 0 || n > (SIZE_MAX - 1) / unit) {
        warn_setting(std::string("TOLVANE_DOS_MEMORY=") + text + ": not a number of bytes");
        return;
    }
    memory_cap = size_t(n * unit);
}

void* dos_alloc(size_t bytes, size_t* largest) {
    if (bytes > left_under_cap() || bytes > SIZE_MAX - sizeof(BlockHeader)) {
        if (largest)
            *largest = left_under_cap();
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + bytes));
    if (!header) {
        if (largest)
            *largest = 0;
        return nullptr;
    }
    header->size = bytes;
    header->generation = generation;
    handed_out += bytes;
    if (largest)
        *largest = left_under_cap();
    return header + 1;
}

void dos_free(void* block) {
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->generation == generation)
        handed_out -= std::min(handed_out, header->size);
    free(header);
}
