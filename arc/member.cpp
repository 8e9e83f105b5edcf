// Member data: the budgeted reader over the open archive, the decoder for
// each method, the repeat layer, and extraction into a file with its CRC.
#include "arc/member.h"

#include <algorithm>
#include <cstring>

#include "arc/arc_format.h"
#include "arc/lzw_hashed.h"
#include "arc/lzw_variable.h"
#include "core/crc16.h"
#include "core/errors.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

int archive_handle = -1;
uint32_t member_budget = 0;
uint16_t member_crc = 0;
RepeatState repeat_state = {false, 0, 0, {nullptr, nullptr}};

namespace {

// A squeezed member ends at its length. Packers have been seen to drop the
// last byte of the bit stream, which holds the end symbol's final bits; the
// bits before it would otherwise decode as a few more bytes.
uint32_t squeezed_left = 0;
UsqDecoder squeezed;

int squeezed_byte(void*) {
    if (squeezed_left == 0) return -1;
    --squeezed_left;
    return usq_getc(squeezed);
}

CrunchState crunch;
const uint8_t* crunched_at = nullptr;
size_t crunched_left = 0;

int crunched_byte(void*) {
    if (crunched_left == 0 && (crunched_left = crunch_read(crunch, crunched_at)) == 0) {
        if (crunch.status == DECODE_TOO_LONG) abandon(ERR_NO_MEMORY);
        return -1;
    }
    --crunched_left;
    return *crunched_at++;
}

LzwState lzw;
bool lzw_reported = false;

// What the end of an LZW member's data asks the user to be told.
void report_lzw_end() {
    if (lzw_reported) return;
    lzw_reported = true;
    if (lzw.status == DECODE_BAD_WIDTH) warn(ERR_PACKED_BITS, lzw.width_found, LZW_CRUNCHED_WIDTH);
    if (lzw.status == DECODE_TOO_LONG) abandon(ERR_NO_MEMORY);
}

int squashed_byte(void*) {
    const int c = lzw_byte(lzw);
    if (c < 0) report_lzw_end();
    return c;
}

// The output area, filled by the copy loops below and written by
// flush_member_output whenever it is full.
int put_block(OutputArea& out, int out_handle, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t room = static_cast<size_t>(out.out_end - out.out_pos);
        const size_t n = std::min(room, count);
        std::memcpy(memory_buffer + out.out_pos, bytes, n);
        out.out_pos = static_cast<uint16_t>(out.out_pos + n);
        bytes += n;
        count -= n;
        if (out.out_pos == out.out_end && flush_member_output(out, out_handle) != 0) return 1;
    }
    return 0;
}

// The output area filled by fill(to, room), which gives fewer than `room`
// bytes only at the end of the data, and written by flush() whenever it is
// full and at the end, so that it is left empty.
template <typename Fill, typename Flush>
int fill_output(OutputArea& out, Fill fill, Flush flush) {
    for (;;) {
        const size_t room = static_cast<size_t>(out.out_end - out.out_pos);
        const size_t got = fill(memory_buffer + out.out_pos, room);
        out.out_pos = static_cast<uint16_t>(out.out_pos + got);
        const bool ended = got < room;
        if ((ended || out.out_pos == out.out_end) && flush() != 0) return 1;
        if (ended) return 0;
    }
}

// Methods 1 and 2: straight from the input area to the output area.
int copy_stored(ByteReader& in, OutputArea& out, int out_handle) {
    return fill_output(
        out, [&in](uint8_t* to, size_t room) { return reader_read(in, to, room); },
        [&] { return flush_member_output(out, out_handle); });
}

// Methods 3 to 7: byte by byte from the method's source.
int copy_bytes(ByteSource source, OutputArea& out, int out_handle) {
    for (;;) {
        const int c = source_next(source);
        if (c < 0 || c > 255) return 0;
        memory_buffer[out.out_pos++] = static_cast<uint8_t>(c);
        if (out.out_pos == out.out_end && flush_member_output(out, out_handle) != 0) return 1;
    }
}

// Method 9: the decoded strings, a block at a time.
int copy_strings(OutputArea& out, int out_handle) {
    const uint8_t* text;
    for (int length; (length = lzw_next_string(lzw, text)) > 0;)
        if (put_block(out, out_handle, text, static_cast<size_t>(length)) != 0) return 1;
    report_lzw_end();
    return 0;
}

// Method 8: the strings go through the repeat layer on their way to the
// output area, its marker state going on from one block to the next (a
// marker at the end of one string takes its count from the next).
int copy_strings_expanded(OutputArea& out, int out_handle) {
    RepeatState state;
    repeat_start(state, empty_source());
    const uint8_t* text;
    for (int length; (length = lzw_next_string(lzw, text)) > 0;) {
        size_t at = 0;
        const size_t count = static_cast<size_t>(length);
        do {
            size_t used = 0;
            const size_t room = static_cast<size_t>(out.out_end - out.out_pos);
            const size_t written = repeat_expand(state, text + at, count - at, used, memory_buffer + out.out_pos, room);
            out.out_pos = static_cast<uint16_t>(out.out_pos + written);
            at += used;
            if (out.out_pos == out.out_end && flush_member_output(out, out_handle) != 0) return 1;
        } while (at < count || state.repeat_left > 0);
    }
    report_lzw_end();
    return 0;
}

// Method 4: the decoded bytes a block at a time, no more than the member's
// length. The decoder continues the CRC as it goes (usq_read_crc), so the
// area is written without flush_member_output's CRC.
int copy_squeezed(OutputArea& out, int out_handle, uint32_t length) {
    uint32_t left = length;
    return fill_output(
        out,
        [&left](uint8_t* to, size_t room) {
            if (left == 0) return size_t{0};
            const size_t got = usq_read_crc(squeezed, to, std::min(room, static_cast<size_t>(left)), member_crc);
            left -= static_cast<uint32_t>(got);
            return got;
        },
        [&] { return buf_flush(out, out_handle); });
}

}   // namespace

void select_member(const FileEntry& entry) {
    const bool placed = dos_seek(archive_handle, static_cast<int64_t>(entry.data_offset), 0) >= 0;
    member_budget = placed ? entry.packed_size : 0;
}

ByteReader member_reader(InputArea& in) { return budget_reader(in, member_budget); }

ByteSource open_member_reader(const FileEntry& entry, ByteReader& in, SqHeader* tree, SqHeaderInfo* tree_info) {
    switch (entry.method) {
    case ARC_STORED_OLD:
    case ARC_STORED:
        return reader_source(in);
    case ARC_PACKED:
        repeat_start(repeat_state, reader_source(in));
        return repeat_source(repeat_state);
    case ARC_SQUEEZED:
        // Reads only the node table: a member has no magic, checksum or name.
        if (sq_read_header(squeezed, in, SQ_MEMBER_TREE, tree, tree_info) != SQ_HEADER_OK) return empty_source();
        squeezed_left = entry.size;
        return {squeezed_byte, nullptr};
    case ARC_CRUNCHED_OLD:
        crunched_left = 0;
        crunch_init(crunch, entry.method, in);
        return {crunched_byte, nullptr};
    case ARC_CRUNCHED_RLE:
    case ARC_CRUNCHED_NEW:
        crunched_left = 0;
        crunch_init(crunch, entry.method, in);
        repeat_start(repeat_state, {crunched_byte, nullptr});
        return repeat_source(repeat_state);
    case ARC_CRUNCHED:
        lzw_reported = false;
        lzw_init(lzw, entry.method, in);
        repeat_start(repeat_state, {squashed_byte, nullptr});
        return repeat_source(repeat_state);
    case ARC_SQUASHED:
        lzw_reported = false;
        lzw_init(lzw, entry.method, in);
        return {squashed_byte, nullptr};
    default:
        return empty_source();
    }
}

void crc16_update(const uint8_t* bytes, size_t count) { member_crc = crc16_block(member_crc, bytes, count); }

int flush_member_output(OutputArea& out, int out_handle) {
    crc16_update(memory_buffer + out.out_start, static_cast<size_t>(out.out_pos - out.out_start));
    return buf_flush(out, out_handle) != 0 ? 1 : 0;
}

ExtractResult extract_member(int out_handle, const FileEntry& entry) {
    member_crc = 0;
    const unsigned split = stream_split(memory_buffer_size);
    InputArea in = input_area(archive_handle, split);
    OutputArea out = output_area(split, memory_buffer_size);
    ByteReader reader = member_reader(in);

    SqHeader tree;
    SqHeaderInfo tree_info;
    const ByteSource source = open_member_reader(entry, reader, &tree, &tree_info);
    int failed;
    switch (entry.method) {
    case ARC_STORED_OLD:
    case ARC_STORED:
        failed = copy_stored(reader, out, out_handle);
        break;
    case ARC_SQUEEZED:
        // A header that is not usable leaves the decoder ended.
        failed = copy_squeezed(out, out_handle, entry.size);
        break;
    case ARC_CRUNCHED:
        failed = copy_strings_expanded(out, out_handle);
        break;
    case ARC_SQUASHED:
        failed = copy_strings(out, out_handle);
        break;
    default:
        failed = copy_bytes(source, out, out_handle);
        break;
    }
    if (failed != 0 || flush_member_output(out, out_handle) != 0) return EXTRACT_WRITE_FAILED;
    if (reader_failed(reader)) return EXTRACT_READ_FAILED;
    if (member_crc == entry.crc) return EXTRACT_DONE;
    warn(ERR_CRC_FAILED);
    return EXTRACT_CRC_DIFFERS;
}
