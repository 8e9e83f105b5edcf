// Fuzz target: arbitrary bytes squeezed by the encoder and decoded again
// must come back unchanged, with codes of at most 16 bits and a matching
// checksum. Everything runs in the memory buffer, so no file is used.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/store.h"
#include "platform/test_hooks.h"
#include "squeeze/buffer_io.h"
#include "squeeze/sq_format.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"

namespace {

constexpr size_t BUFFER_SIZE = 65520;
constexpr size_t MAX_INPUT = 16384;   // the rest of the buffer holds the header
uint8_t buffer[BUFFER_SIZE];

void serve_input(const uint8_t* bytes, size_t n) {
    std::memcpy(buffer, bytes, n);
    in_handle = -1;   // the refill after the bytes ends the input
    in_limit = static_cast<uint16_t>(n);
    in_pos = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > MAX_INPUT) return 0;
    memory_buffer = buffer;
    memory_buffer_size = BUFFER_SIZE;
    // The progress text of the first pass goes nowhere.
    console_test_capture();
    console_test_output();

    serve_input(data, size);
    sq.checksum = 0;
    sq.rle_state = RLE_START;
    sq_analyze();
    for (int s = 0; s < SQ_SYMBOLS; ++s)
        if (sq.code_len[s] > SQ_MAX_CODE_BITS) __builtin_trap();

    // The header goes into the output area above the input; the coded bytes
    // are taken from the encoder's byte source directly.
    out_start = out_pos = static_cast<uint16_t>(MAX_INPUT);
    out_end = static_cast<uint16_t>(BUFFER_SIZE);
    if (sq_write_header(-1, "FUZZ.DAT") != 0) __builtin_trap();
    std::string file(reinterpret_cast<const char*>(buffer + out_start), out_pos - out_start);
    serve_input(data, size);
    const uint16_t first_pass = sq.checksum;
    sq.checksum = 0;
    sq.unknown_symbol = false;
    sq.rle_state = RLE_START;
    for (int b = sq_next_out_byte(); b >= 0; b = sq_next_out_byte()) file += static_cast<char>(b);
    if (sq.checksum != first_pass || sq.unknown_symbol) __builtin_trap();
    if (file.size() > BUFFER_SIZE) return 0;

    serve_input(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    SqHeader header;
    SqHeaderInfo info;
    if (sq_read_header(&header, &info) != 0) __builtin_trap();
    std::string back;
    uint16_t sum = 0;
    for (int c = usq_getc(); c >= 0; c = usq_getc()) {
        back += static_cast<char>(c);
        sum = static_cast<uint16_t>(sum + c);
        if (back.size() > size) __builtin_trap();
    }
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    if (sum != info.checksum) __builtin_trap();
    return 0;
}
