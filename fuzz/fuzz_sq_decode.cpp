// Fuzz target: arbitrary bytes as a squeezed file (first byte even) or as
// the packed data of an ARC method 4 member (first byte odd), decoded to
// the end. The input is served from the memory buffer, so no file is used.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arc/member.h"
#include "core/state.h"
#include "core/store.h"
#include "squeeze/buffer_io.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

namespace {

constexpr size_t BUFFER_SIZE = 65520;
uint8_t buffer[BUFFER_SIZE];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > BUFFER_SIZE) return 0;
    memory_buffer = buffer;
    memory_buffer_size = BUFFER_SIZE;
    const bool member = (data[0] & 1) != 0;
    std::memcpy(buffer, data + 1, size - 1);
    // The bytes are the whole input area; the refill after them finds no
    // file behind the handle and ends the input.
    in_handle = -1;
    in_limit = static_cast<uint16_t>(size - 1);
    in_pos = 0;
    zoom_mode = member ? 1 : 0;
    member_remaining = member ? static_cast<uint32_t>(size - 1) : 0;
    SqHeader header;
    SqHeaderInfo info;
    if (sq_read_header(&header, &info) == 0) {
        if (!member && (std::strlen(info.name) == 0 || std::strlen(info.name) >= SQ_PLAIN_NAME_SIZE)) __builtin_trap();
        // Every input bit ends at most one symbol, and a symbol expands to at
        // most 256 bytes: the output is bounded by the input.
        const size_t bound = (size * 8 + 1) * 256;
        size_t produced = 0;
        while (usq_getc() >= 0)
            if (++produced > bound) __builtin_trap();
        if (usq_getc() >= 0) __builtin_trap();
    } else if (usq_getc() >= 0) {
        __builtin_trap();
    }
    zoom_mode = 0;
    return 0;
}
