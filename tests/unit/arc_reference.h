// A reference decoder for the archive tests: the variable-width LZW of
// methods 8 and 9 string by string, as the format describes it, with a
// table that holds each code's whole string. The decoder the program runs
// (prefix chains and copies from a window of its output) is held against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arc_ref {

using Bytes = std::vector<uint8_t>;

// The strings of a member's packed data (method 8 with its width byte) one
// after another, before any repeat layer. A method 8 member whose width
// byte is not 12 has none; a code beyond the next free one ends them, as
// does a group with no whole code left.
class LzwStrings {
public:
    LzwStrings(int method, const Bytes& packed);
    // The next string, or false at the end of the data.
    bool next(std::string& text);

private:
    int read_code();

    Bytes packed_;
    size_t at_ = 0;
    int max_width_;
    int table_size_;
    int width_ = 9;
    int max_code_ = 511;
    int next_free_ = 257;
    bool clear_pending_ = false;
    Bytes group_;
    int bit_offset_ = 0;
    int bit_size_ = 0;
    bool first_ = true;
    bool ended_ = false;
    int prev_ = 0;
    std::vector<std::string> table_;
};

// All the strings of the data, one after another.
Bytes lzw_decoded(int method, const Bytes& packed);

}   // namespace arc_ref
