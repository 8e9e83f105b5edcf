// Member data over the method table: the budgeted reader over the open
// archive, the one read loop that takes a method's blocks through its
// repeat layer, the byte source of the pager and print, and extraction
// into a file with its CRC.
#include "arc/member.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/store.h"
#include "platform/dos.h"

int archive_handle = -1;
uint32_t member_budget = 0;
MemberDecoder zoom_decoder;

namespace {

// The next block of the method's decoder into the block in hand: false
// once the data has ended, m.status then saying how.
bool next_block(MemberDecoder& m) {
    if (m.status != DECODE_MORE) return false;
    const DecodedBlock block = m.method->codec.read_block(m.state);
    if (block.count > 0) {
        m.block = block.bytes;
        m.block_left = block.count;
        return true;
    }
    m.status = block.status == DECODE_MORE ? DECODE_DONE : block.status;
    m.width_found = block.width_found;
    m.width_read = block.width_read;
    return false;
}

int member_byte(void* state) {
    MemberDecoder& m = *static_cast<MemberDecoder*>(state);
    if (m.text_pos == m.text_end) {
        m.text_pos = 0;
        m.text_end = member_read(m, m.text, sizeof m.text);
        if (m.text_end == 0) {
            report_member_end(m);
            return -1;
        }
    }
    return m.text[m.text_pos++];
}

}   // namespace

void select_member(const FileEntry& entry) {
    const bool placed = dos_seek(archive_handle, static_cast<int64_t>(entry.data_offset), 0) >= 0;
    member_budget = placed ? entry.packed_size : 0;
}

ByteReader member_reader(InputArea& in) { return budget_reader(in, member_budget); }

void member_start(MemberDecoder& m, const FileEntry& entry, ByteReader& in) {
    m.method = arc_method(entry.method);
    repeat_start(m.repeat);
    m.block = nullptr;
    m.block_left = 0;
    m.output_left = m.method != nullptr && m.method->ends_at_length ? entry.size : UINT64_MAX;
    // A method without a row is data that cannot be read.
    m.status = m.method != nullptr ? DECODE_MORE : DECODE_CORRUPT;
    m.width_found = -1;
    m.width_read = 0;
    m.end_reported = false;
    m.crc = {nullptr, nullptr, 0};
    m.text_pos = 0;
    m.text_end = 0;
    if (m.method != nullptr) m.method->codec.start(m.state, {&in, entry.method, &m.crc});
}

size_t member_read(MemberDecoder& m, uint8_t* to, size_t room) {
    room = static_cast<size_t>(std::min<uint64_t>(room, m.output_left));
    const bool repeats = m.method != nullptr && m.method->repeat_layer;
    size_t done = 0;
    while (done < room) {
        // The copies a last marker owes are written before the next block.
        if (m.block_left == 0 && m.repeat.repeat_left == 0 && !next_block(m)) break;
        size_t used;
        if (repeats) {
            used = 0;
            done += repeat_expand(m.repeat, m.block, m.block_left, used, to + done, room - done);
        } else {
            used = std::min(m.block_left, room - done);
            std::memcpy(to + done, m.block, used);
            done += used;
        }
        m.block += used;
        m.block_left -= used;
        // A decoder that steps the CRC may take in what is written.
        if (m.crc.at != nullptr) m.crc.end = to + done;
    }
    m.output_left -= done;
    if (m.output_left == 0 && m.status == DECODE_MORE) m.status = DECODE_DONE;
    return done;
}

void report_member_end(MemberDecoder& m) {
    if (m.end_reported) return;
    m.end_reported = true;
    if (m.status == DECODE_BAD_WIDTH) warn(ERR_PACKED_BITS, m.width_found, m.width_read);
    if (m.status == DECODE_TOO_LONG) abandon(ERR_NO_MEMORY);
}

ByteSource member_source(MemberDecoder& m) { return {member_byte, &m}; }

ExtractResult extract_member(MemberDecoder& m, int out_handle, const FileEntry& entry) {
    const unsigned split = stream_split(memory_buffer_size);
    InputArea in = input_area(archive_handle, split);
    OutputArea out = output_area(split, memory_buffer_size);
    ByteReader reader = member_reader(in);
    member_start(m, entry, reader);
    uint8_t* const area = memory_buffer + out.out_start;
    m.crc = {area, area, 0};
    // The bytes of the area go into the CRC, then out; the area is left
    // empty.
    const auto flush = [&] {
        m.crc.end = memory_buffer + out.out_pos;
        crc16_fold(m.crc);
        m.crc.at = area;
        m.crc.end = area;
        return buf_flush(out, out_handle);
    };
    const auto read = [&](uint8_t* to, size_t room) { return member_read(m, to, room); };
    if (buf_fill_and_flush(out, read, flush) != 0) return EXTRACT_WRITE_FAILED;
    report_member_end(m);
    if (flush() != 0) return EXTRACT_WRITE_FAILED;
    if (reader_failed(reader)) return EXTRACT_READ_FAILED;
    if (m.crc.crc == entry.crc) return EXTRACT_DONE;
    warn(ERR_CRC_FAILED);
    return EXTRACT_CRC_DIFFERS;
}
