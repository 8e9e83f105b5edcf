// The ARC methods, one row each: the one table that the header reader, the
// listing's stowage column, extraction and the byte source of the pager
// and print go through.
//
// A new method needs one file and one row. The file holds its decoder: a
// struct with all of its state, a start function that sets it going on a
// member's packed bytes (DecoderInput), and a block read that hands on the
// next decoded bytes or, once the data has ended, how it ended
// (DecodedBlock, core/decoder.h); it prints nothing. The row, in
// arc/methods.cpp, gives the method's number and stowage text, says
// whether the 90h repeat layer follows the decoder and whether the data
// ends at the header's length, and names the two functions through
// method_codec. The member layer (arc/member.cpp) then reads the method,
// applies the repeat layer and picks the message its end asks for, as it
// does for every other.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "core/decoder.h"

// Where a member's decoder keeps its state: room for the largest, the
// variable-width LZW decoder with its window (about 610 KiB); method_codec
// checks every other against it when the table is built.
inline constexpr size_t ARC_DECODER_STATE_SIZE = 640 * 1024;
inline constexpr size_t ARC_DECODER_STATE_ALIGN = 16;

// A decoder over the state storage: start sets a new state going there,
// read_block takes the next block from it.
struct MethodCodec {
    void (*start)(void* state, const DecoderInput& input);
    DecodedBlock (*read_block)(void* state);
};

// The codec of a decoder whose state is a `State`, started by Start and
// read by Read. A state is plain data: it is set up by its start function,
// never constructed or destroyed otherwise.
template <typename State, void (*Start)(State&, const DecoderInput&), DecodedBlock (*Read)(State&)>
constexpr MethodCodec method_codec() {
    static_assert(sizeof(State) <= ARC_DECODER_STATE_SIZE, "the decoder's state fits the member's state storage");
    static_assert(alignof(State) <= ARC_DECODER_STATE_ALIGN, "the state storage is aligned for the decoder");
    static_assert(std::is_trivially_default_constructible_v<State> && std::is_trivially_destructible_v<State>,
                  "the decoder's state is plain data");
    return {[](void* state, const DecoderInput& input) { Start(*::new (state) State, input); },
            [](void* state) { return Read(*std::launder(static_cast<State*>(state))); }};
}

struct ArcMethodRow {
    int number;            // the header's method byte
    const char* stowage;   // the listing's eight characters
    bool repeat_layer;     // the decoded bytes go through the 90h repeat layer
    bool ends_at_length;   // the data gives no more than the header's length
    MethodCodec codec;
};

// The row of method `number`, or null when no row has it (the header
// reader then reports the method as a version it cannot read).
const ArcMethodRow* arc_method(int number);
