// Fuzz target: arbitrary bytes squeezed by the encoder and decoded again
// must come back unchanged, with codes of at most 16 bits and a matching
// checksum. Everything runs in the memory buffer, so no file is used.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/buffer_io.h"
#include "core/store.h"
#include "squeeze/sq_format.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"

namespace {

constexpr size_t BUFFER_SIZE = 65520;
constexpr size_t MAX_INPUT = 16384;   // the rest of the buffer holds the header
uint8_t buffer[BUFFER_SIZE];
SqEncoder sq;
UsqDecoder usq;

InputArea serve_input(const uint8_t* bytes, size_t n) {
    std::memcpy(buffer, bytes, n);
    // The refill after the bytes finds no file and ends the input.
    InputArea in = input_area(-1, static_cast<unsigned>(n));
    in.in_pos = 0;
    return in;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > MAX_INPUT) return 0;
    memory_buffer = buffer;
    memory_buffer_size = BUFFER_SIZE;

    InputArea in = serve_input(data, size);
    sq_count_symbols(sq, in);
    sq_analyze(sq);
    for (int s = 0; s < SQ_SYMBOLS; ++s)
        if (sq.code_len[s] > SQ_MAX_CODE_BITS) __builtin_trap();

    // The squeezed file goes to the output area above the input; one that
    // does not fit there (its flush has no file to go to) is not checked.
    in = serve_input(data, size);
    OutputArea out = output_area(MAX_INPUT, BUFFER_SIZE);
    const SqEncodeResult encoded = sq_encode_all(sq, in, out, -1, "FUZZ.DAT");
    if (encoded == SQ_WRITE_FAILED) return 0;
    if (encoded != SQ_ENCODED) __builtin_trap();
    const std::string file(reinterpret_cast<const char*>(buffer + out.out_start), out.out_pos - out.out_start);

    in = serve_input(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    ByteReader reader = file_reader(in);
    SqHeader header;
    SqHeaderInfo info;
    if (sq_read_header(usq, reader, SQ_FILE_HEADER, &header, &info) != SQ_HEADER_OK) __builtin_trap();
    std::string back;
    uint16_t sum = 0;
    for (int c = usq_getc(usq); c >= 0; c = usq_getc(usq)) {
        back += static_cast<char>(c);
        sum = static_cast<uint16_t>(sum + c);
        if (back.size() > size) __builtin_trap();
    }
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    if (sum != info.checksum) __builtin_trap();
    return 0;
}
