// Fuzz target: arbitrary bytes as a squeezed file (first byte even) or as
// the packed data of an ARC method 4 member (first byte odd), decoded to
// the end, and decoded again in blocks of symbols, where the fast loop runs,
// and a symbol at a time, where it does not: the two must agree. The input
// is served from the memory buffer, so no file is used.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/buffer_io.h"
#include "core/names.h"
#include "core/store.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

namespace {

constexpr size_t BUFFER_SIZE = 65520;
uint8_t buffer[BUFFER_SIZE];
UsqDecoder usq;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > BUFFER_SIZE) return 0;
    memory_buffer = buffer;
    memory_buffer_size = BUFFER_SIZE;
    const bool member = (data[0] & 1) != 0;
    std::memcpy(buffer, data + 1, size - 1);
    // The bytes are the whole input area; the refill after them finds no
    // file behind the handle and ends the input. A member's budget is
    // exactly its bytes.
    InputArea in;
    ByteReader reader;
    SqHeader header;
    SqHeaderInfo info;
    const auto start = [&] {
        in = input_area(-1, static_cast<unsigned>(size - 1));
        in.in_pos = 0;
        reader = member ? budget_reader(in, size - 1) : file_reader(in);
        return sq_read_header(usq, reader, member ? SQ_MEMBER_TREE : SQ_FILE_HEADER, &header, &info) == SQ_HEADER_OK;
    };
    if (start()) {
        if (!member) {
            char plain[NAME_EXT_SIZE];
            plain_dos_name(info.name, plain);
            if (std::strlen(plain) == 0 || std::strlen(plain) >= NAME_EXT_SIZE) __builtin_trap();
        }
        // Every input bit ends at most one symbol, and a symbol expands to at
        // most 256 bytes: the output is bounded by the input.
        const size_t bound = (size * 8 + 1) * 256;
        size_t produced = 0;
        while (usq_getc(usq) >= 0)
            if (++produced > bound) __builtin_trap();
        if (usq_getc(usq) >= 0) __builtin_trap();
        std::vector<uint8_t> blocks;
        start();
        uint8_t block[USQ_SYMBOL_BLOCK];
        for (int n = USQ_SYMBOL_BLOCK; n == USQ_SYMBOL_BLOCK;) {
            n = usq_decode_symbols(usq, block, USQ_SYMBOL_BLOCK);
            blocks.insert(blocks.end(), block, block + n);
        }
        const uint16_t block_end = in.in_pos;
        start();
        for (const uint8_t symbol : blocks) {
            uint8_t one;
            if (usq_decode_symbols(usq, &one, 1) != 1 || one != symbol) __builtin_trap();
        }
        uint8_t one;
        if (usq_decode_symbols(usq, &one, 1) != 0 || in.in_pos != block_end) __builtin_trap();
    } else if (usq_getc(usq) >= 0) {
        __builtin_trap();
    }
    return 0;
}
