// The reference variable-width LZW decoder.
#include "arc_reference.h"

namespace arc_ref {

LzwStrings::LzwStrings(int method, const Bytes& packed)
    : packed_(packed), max_width_(method == 8 ? 12 : 13), table_size_(1 << max_width_), table_(1 << 13) {
    if (method == 8 && (packed_.empty() || packed_[0] != 12)) ended_ = true;
    if (method == 8) at_ = 1;
    for (int c = 0; c < 256; ++c) table_[static_cast<size_t>(c)] = std::string(1, static_cast<char>(c));
    // What a member's table holds for 256 before any clear: prefix 0 and
    // suffix 0. Only a first code can name it as a string.
    table_[256] = std::string(2, '\0');
}

// Codes are packed first bit lowest in groups of `width` bytes; a clear or
// a change of width starts a new group, and a code is taken only when all
// of its bits are in the group.
int LzwStrings::read_code() {
    if (clear_pending_ || bit_offset_ >= bit_size_ || next_free_ > max_code_) {
        if (next_free_ > max_code_) {
            ++width_;
            max_code_ = width_ == max_width_ ? table_size_ : (1 << width_) - 1;
        }
        if (clear_pending_) {
            width_ = 9;
            max_code_ = 511;
            clear_pending_ = false;
        }
        group_.assign(static_cast<size_t>(width_), 0);
        int got = 0;
        while (got < width_ && at_ < packed_.size()) group_[static_cast<size_t>(got++)] = packed_[at_++];
        bit_offset_ = 0;
        bit_size_ = got * 8 - (width_ - 1);
        if (bit_size_ <= 0) return -1;
    }
    int code = 0;
    for (int i = 0; i < width_; ++i) {
        const int bit = bit_offset_ + i;
        code |= ((group_[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1) << i;
    }
    bit_offset_ += width_;
    return code;
}

bool LzwStrings::next(std::string& text) {
    if (ended_) return false;
    int code = read_code();
    if (first_) {
        first_ = false;
        if (code < 0 || code > 256) {
            ended_ = true;
            return false;
        }
        prev_ = code;
        // The first string is the code's low byte alone, 00h for 256.
        text = std::string(1, static_cast<char>(code & 0xFF));
        return true;
    }
    while (code == 256) {
        clear_pending_ = true;
        next_free_ = 256;
        code = read_code();
    }
    if (code < 0 || code > next_free_) {
        ended_ = true;
        return false;
    }
    const std::string& before = table_[static_cast<size_t>(prev_)];
    // The code about to be defined: the previous string and its first byte.
    text = code == next_free_ ? before + before[0] : table_[static_cast<size_t>(code)];
    if (next_free_ < table_size_) table_[static_cast<size_t>(next_free_++)] = before + text[0];
    prev_ = code;
    return true;
}

Bytes lzw_decoded(int method, const Bytes& packed) {
    LzwStrings strings(method, packed);
    Bytes out;
    for (std::string text; strings.next(text);) out.insert(out.end(), text.begin(), text.end());
    return out;
}

}   // namespace arc_ref
