// Member data: the budgeted reader over the open archive, the decoder for
// each method, the repeat layer, and extraction into a file with its CRC.
#include "arc/member.h"

#include <algorithm>
#include <cstring>

#include "arc/arc_format.h"
#include "arc/crc16.h"
#include "arc/lzw_hashed.h"
#include "arc/lzw_variable.h"
#include "core/errors.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/buffer_io.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

int archive_handle = -1;
uint32_t member_remaining = 0;
uint32_t member_length = 0;
uint16_t member_crc = 0;
RepeatState repeat_state = {false, 0, 0, nullptr};

namespace {

int end_source() { return -1; }

// A squeezed member ends at its length. Packers have been seen to drop the
// last byte of the bit stream, which holds the end symbol's final bits; the
// bits before it would otherwise decode as a few more bytes.
uint32_t squeezed_left = 0;

int squeezed_byte() {
    if (squeezed_left == 0) return -1;
    --squeezed_left;
    return usq_getc();
}

// The output area, filled by the copy loops below and written by
// flush_member_output whenever it is full.
int put_block(int out_handle, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t room = static_cast<size_t>(out_end - out_pos);
        const size_t n = std::min(room, count);
        std::memcpy(memory_buffer + out_pos, bytes, n);
        out_pos = static_cast<uint16_t>(out_pos + n);
        bytes += n;
        count -= n;
        if (out_pos == out_end && flush_member_output(out_handle) != 0) return 2;
    }
    return 0;
}

int put_run(int out_handle, uint8_t byte, size_t count) {
    while (count > 0) {
        const size_t room = static_cast<size_t>(out_end - out_pos);
        const size_t n = std::min(room, count);
        std::memset(memory_buffer + out_pos, byte, n);
        out_pos = static_cast<uint16_t>(out_pos + n);
        count -= n;
        if (out_pos == out_end && flush_member_output(out_handle) != 0) return 2;
    }
    return 0;
}

// Methods 1 and 2: straight from the input area to the output area.
int copy_stored(int out_handle) {
    for (;;) {
        const int room = out_end - out_pos;
        const int got = read_member_bytes(memory_buffer + out_pos, room);
        out_pos = static_cast<uint16_t>(out_pos + got);
        if (out_pos == out_end && flush_member_output(out_handle) != 0) return 2;
        if (got < room) return 0;
    }
}

// Methods 3 to 7: byte by byte from the method's source.
int copy_bytes(int out_handle, ByteSource source) {
    for (;;) {
        const int c = source();
        if (c < 0 || c > 255) return 0;
        memory_buffer[out_pos++] = static_cast<uint8_t>(c);
        if (out_pos == out_end && flush_member_output(out_handle) != 0) return 2;
    }
}

// Method 9: the decoded strings, a block at a time.
int copy_strings(int out_handle) {
    const uint8_t* text;
    for (int length; (length = lzw_decode_block(text)) > 0;)
        if (put_block(out_handle, text, static_cast<size_t>(length)) != 0) return 2;
    return 0;
}

// Method 8: the strings go through the repeat layer on their way to the
// output area, its marker state going on from one block to the next (a
// marker at the end of one string takes its count from the next).
int copy_strings_expanded(int out_handle) {
    RepeatState state;
    repeat_start(state, nullptr);
    const auto bytes = [out_handle](const uint8_t* from, size_t count) { return put_block(out_handle, from, count); };
    const auto run = [out_handle](uint8_t byte, size_t count) { return put_run(out_handle, byte, count); };
    const uint8_t* text;
    for (int length; (length = lzw_decode_block(text)) > 0;)
        if (repeat_expand(state, text, static_cast<size_t>(length), bytes, run) != 0) return 2;
    return 0;
}

}  // namespace

void select_member(const FileEntry& entry) {
    in_handle = archive_handle;
    in_pos = IN_EMPTY;
    const bool placed = dos_seek(archive_handle, static_cast<int64_t>(entry.data_offset), 0) >= 0;
    member_remaining = placed ? entry.packed_size : 0;
    member_length = entry.size;
}

int read_member_byte() {
    if (member_remaining == 0) return -1;
    const int c = buf_getc();
    // The archive ended inside the member: nothing more is read from it.
    member_remaining = c < 0 ? 0 : member_remaining - 1;
    return c;
}

int read_member_bytes(uint8_t* bytes, int count) {
    int got = 0;
    while (got < count && member_remaining > 0) {
        if (in_pos >= in_limit) {
            const int c = read_member_byte();
            if (c < 0) break;
            bytes[got++] = static_cast<uint8_t>(c);
            continue;
        }
        const uint32_t n = std::min({static_cast<uint32_t>(in_limit - in_pos), static_cast<uint32_t>(count - got),
                                     member_remaining});
        std::memcpy(bytes + got, memory_buffer + in_pos, n);
        in_pos = static_cast<uint16_t>(in_pos + n);
        member_remaining -= n;
        got += static_cast<int>(n);
    }
    return got;
}

int expand_repeats() { return repeat_next(repeat_state); }

ByteSource open_member_reader(int method, SqHeader* tree, SqHeaderInfo* tree_info) {
    switch (method) {
    case ARC_STORED_OLD:
    case ARC_STORED:
        return read_member_byte;
    case ARC_PACKED:
        repeat_start(repeat_state, read_member_byte);
        return expand_repeats;
    case ARC_SQUEEZED:
        // Reads only the node table: a member has no magic, checksum or name.
        if (sq_read_header(tree, tree_info) != 0) return end_source;
        squeezed_left = member_length;
        return squeezed_byte;
    case ARC_CRUNCHED_OLD:
        crunch_init(method);
        return crunch_byte;
    case ARC_CRUNCHED_RLE:
    case ARC_CRUNCHED_NEW:
        crunch_init(method);
        repeat_start(repeat_state, crunch_byte);
        return expand_repeats;
    case ARC_CRUNCHED:
        lzw_init(method);
        repeat_start(repeat_state, lzw_byte);
        return expand_repeats;
    case ARC_SQUASHED:
        lzw_init(method);
        return lzw_byte;
    default:
        return end_source;
    }
}

void crc16_update(const uint8_t* bytes, size_t count) { member_crc = crc16_block(member_crc, bytes, count); }

int flush_member_output(int out_handle) {
    crc16_update(memory_buffer + out_start, static_cast<size_t>(out_pos - out_start));
    return buf_flush(out_handle) != 0 ? 1 : 0;
}

int extract_member(int out_handle, const FileEntry& entry) {
    member_crc = 0;
    const uint16_t half = static_cast<uint16_t>(memory_buffer_size / 2);
    in_limit = half;
    out_start = half;
    out_pos = half;
    out_end = static_cast<uint16_t>(memory_buffer_size);
    in_pos = IN_EMPTY;

    SqHeader tree;
    SqHeaderInfo tree_info;
    const ByteSource source = open_member_reader(entry.method, &tree, &tree_info);
    int result;
    switch (entry.method) {
    case ARC_STORED_OLD:
    case ARC_STORED:
        result = copy_stored(out_handle);
        break;
    case ARC_CRUNCHED:
        result = copy_strings_expanded(out_handle);
        break;
    case ARC_SQUASHED:
        result = copy_strings(out_handle);
        break;
    default:
        result = copy_bytes(out_handle, source);
        break;
    }
    if (result != 0 || flush_member_output(out_handle) != 0) return 2;
    if (member_crc != entry.crc) warn(ERR_CRC_FAILED);
    return 0;
}
