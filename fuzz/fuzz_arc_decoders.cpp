// Fuzz target: one member's packed data through the decoders. The first
// input byte picks the method (3 and 5 to 9), the rest is the member data,
// served from the input area with a budget of exactly its size. Both the
// byte source (view, print) and, for methods 8 and 9, the blocks that
// extraction takes must end without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "arc/lzw_variable.h"
#include "arc/member.h"
#include "core/buffer_io.h"
#include "core/errors.h"
#include "core/store.h"

namespace {

constexpr size_t AREA = 65520;
uint8_t area[AREA];
const int methods[] = {3, 5, 6, 7, 8, 9};
// A member of n packed bytes cannot decode to more than n * 255 * 8192 bytes;
// far below that, a loop is certain.
constexpr size_t OUTPUT_LIMIT = 64u << 20;

InputArea in;
ByteReader reader;
LzwState lzw;

void load(const uint8_t* data, size_t size) {
    std::memcpy(area, data, size);
    memory_buffer = area;
    memory_buffer_size = AREA;
    in = input_area(-1, static_cast<unsigned>(size));
    in.in_pos = 0;
    reader = budget_reader(in, size);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 >= AREA / 2) return 0;
    const int method = methods[data[0] % 6];
    ++data;
    --size;
    try {
        load(data, size);
        FileEntry entry{};
        entry.method = static_cast<uint8_t>(method);
        entry.size = 0xFFFFFFFFu;
        member_start(zoom_decoder, entry, reader);
        const ByteSource source = member_source(zoom_decoder);
        size_t produced = 0;
        for (int c; (c = source_next(source)) >= 0 && c <= 255;)
            if (++produced > OUTPUT_LIMIT) std::abort();

        if (method == 8 || method == 9) {
            load(data, size);
            lzw_init(lzw, method, reader);
            size_t total = 0;
            const uint8_t* start = nullptr;
            for (int length; (length = lzw_next_string(lzw, start)) > 0;) {
                if (length > LZW_BLOCK + LZW_MAX_STRING) std::abort();
                if (start < lzw.window || start + length > lzw.window + LZW_WINDOW_SIZE) std::abort();
                total += static_cast<size_t>(length);
                if (total > OUTPUT_LIMIT) std::abort();
            }
            // Blocks and the byte source decode the same strings (method 8
            // before its repeats).
            if (method == 9 && total != produced) std::abort();
        }
    } catch (const CommandAbandoned&) {
        // Message 7: a decode stack overflow, which no input should reach.
        std::abort();
    }
    return 0;
}
