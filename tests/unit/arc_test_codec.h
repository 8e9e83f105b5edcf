// Reference packers for the archive tests: the 90h repeat layer and the two
// LZW code streams, written from the format descriptions so the decoders can
// be checked on data of any shape, and a small archive writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arc_test {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& text);

// Runs of 3..255 equal bytes become byte 90h n; each 90h becomes 90h 00h.
Bytes pack_repeats(const Bytes& data);

// Methods 5 to 7 code stream (12-bit slot codes, two per three bytes).
// new_hash: method 7. Returns the code count through `codes` when given.
Bytes crunch_hashed(const Bytes& data, bool new_hash, int* codes = nullptr);

// Methods 8 and 9 code stream without the method 8 width byte: codes of 9 up
// to max_width bits in groups, a clear code after every `clear_every` codes
// when it is above 0. Raw codes can be given instead of data.
Bytes crunch_variable(const Bytes& data, int max_width, int clear_every = 0);
Bytes pack_codes(const std::vector<int>& codes, int max_width);

// Data of a member of the method, as the packing side writes it.
Bytes pack_member(int method, const Bytes& data);

uint16_t crc16_of(const Bytes& data);

struct Member {
    std::string name;   // up to 13 bytes are written
    int method;
    Bytes packed;
    uint32_t length;
    uint16_t crc;
    uint16_t date = 0x5A96;   // 22 Dec 2024
    uint16_t time = 0x1B8A;
};
Member make_member(const std::string& name, int method, const Bytes& data);
// Headers and data of the members, then the end mark (unless left out).
Bytes archive_of(const std::vector<Member>& members, bool end_mark = true);

}   // namespace arc_test
