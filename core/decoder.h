// What every decoder tells its caller: how its data ended, and the block
// of decoded bytes it hands on. Decoders print nothing; the caller picks
// the message a status asks for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/crc16.h"

// A decoder goes on in DECODE_MORE until its data ends; then its status is
// one of the others and stays so:
//
//   MORE --> DONE          the data ended where its format lets it end
//        --> TRUNCATED     the packed bytes ran out inside the data
//        --> CORRUPT       the data holds what its format does not allow
//        --> BAD_WIDTH     the data is coded with a width the decoder does not read
//        --> TOO_LONG      a string longer than the decoder can hold
//
// A TRUNCATED or CORRUPT stream gives the bytes decoded before the fault;
// the member's CRC or the file's checksum then tells the user. BAD_WIDTH
// gives no bytes; TOO_LONG drops the block it was found in.
enum DecodeStatus {
    DECODE_MORE,
    DECODE_DONE,
    DECODE_TRUNCATED,
    DECODE_CORRUPT,
    DECODE_BAD_WIDTH,
    DECODE_TOO_LONG,
};

// What a block read gives: `count` decoded bytes at `bytes`, in the
// decoder's own memory until its next read; or, with `count` 0, how the
// data ended.
struct DecodedBlock {
    const uint8_t* bytes;
    size_t count;
    DecodeStatus status;   // DECODE_MORE while the data goes on
    int width_found;       // DECODE_BAD_WIDTH: the data's width (-1 when the data has none)
    int width_read;        // DECODE_BAD_WIDTH: the width the decoder reads
};

// What a decoder of archive members is started on.
struct DecoderInput {
    ByteReader* in;    // the member's packed bytes; it outlives the decode
    int method;        // the member's method number
    PendingCrc* crc;   // the output written and not yet in its CRC, which a decoder
                       // that waits on its look-ups may take steps of meanwhile
};
