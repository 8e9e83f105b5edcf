// The table of ARC methods, and the decoders of the methods whose codec
// lives elsewhere: stored data straight from the byte reader, and method 4
// through the unsqueezer. The LZW decoders keep theirs in their own files.
#include "arc/methods.h"

#include "arc/arc_format.h"
#include "arc/lzw_hashed.h"
#include "arc/lzw_variable.h"
#include "core/buffer_io.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

namespace {

// Methods 1 to 3: the packed bytes as the input area holds them.
struct StoredMember {
    ByteReader* in;
};

void stored_start(StoredMember& s, const DecoderInput& input) { s.in = input.in; }

DecodedBlock stored_block(StoredMember& s) {
    const uint8_t* at = nullptr;
    const size_t n = reader_take(*s.in, at);
    if (n > 0) return {at, n, DECODE_MORE, 0, 0};
    return {nullptr, 0, s.in->cut_short ? DECODE_TRUNCATED : DECODE_DONE, 0, 0};
}

// Method 4: a node table and the coded symbols, with no magic, checksum or
// name before them.
struct SqueezedMember {
    UsqDecoder usq;
    SqHeader tree;
    SqHeaderInfo info;
};

void squeezed_start(SqueezedMember& s, const DecoderInput& input) {
    // A header that is not usable leaves the decoder ended.
    sq_read_header(s.usq, *input.in, SQ_MEMBER_TREE, &s.tree, &s.info);
    s.usq.crc = input.crc;
}

DecodedBlock squeezed_block(SqueezedMember& s) {
    const int n = usq_decode_symbols(s.usq, s.usq.symbols, USQ_SYMBOL_BLOCK);
    return {s.usq.symbols, static_cast<size_t>(n), n > 0 ? DECODE_MORE : s.usq.status, 0, 0};
}

constexpr MethodCodec STORED = method_codec<StoredMember, stored_start, stored_block>();
constexpr MethodCodec SQUEEZED = method_codec<SqueezedMember, squeezed_start, squeezed_block>();
constexpr MethodCodec HASHED_LZW = method_codec<CrunchState, crunch_start, crunch_block>();
constexpr MethodCodec VARIABLE_LZW = method_codec<LzwState, lzw_start, lzw_block>();

// One row per method; what a new one needs is said at the top of
// arc/methods.h. A squeezed member ends at its length: packers have been
// seen to drop the last byte of its bit stream, which holds the end
// symbol's final bits, and the bits before it would otherwise decode as a
// few bytes more.
// clang-format off
constexpr ArcMethodRow ARC_METHODS[] = {
    // number            stowage     repeats ends at length  codec
    {ARC_STORED_OLD,     "   --   ", false,  false,          STORED},
    {ARC_STORED,         "   --   ", false,  false,          STORED},
    {ARC_PACKED,         " Packed ", true,   false,          STORED},
    {ARC_SQUEEZED,       "Squeezed", true,   true,           SQUEEZED},
    {ARC_CRUNCHED_OLD,   "crunched", false,  false,          HASHED_LZW},
    {ARC_CRUNCHED_RLE,   "crunched", true,   false,          HASHED_LZW},
    {ARC_CRUNCHED_NEW,   "crunched", true,   false,          HASHED_LZW},
    {ARC_CRUNCHED,       "Crunched", true,   false,          VARIABLE_LZW},
    {ARC_SQUASHED,       "Squashed", false,  false,          VARIABLE_LZW},
};
// clang-format on

}   // namespace

const ArcMethodRow* arc_method(int number) {
    for (const ArcMethodRow& row : ARC_METHODS)
        if (row.number == number) return &row;
    return nullptr;
}
