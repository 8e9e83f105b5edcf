// Reference packers for the archive tests, kept apart from the decoders they
// check: their own tables, their own bit packing.
#include "arc_test_codec.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace arc_test {

// Builds test members and whole archives from plain bytes. pack_member chooses the coding: the
// data goes as it is or through pack_repeats first, then for the LZW methods through crunch_hashed
// or crunch_variable. crunch_variable only makes a list of codes; pack_codes turns it into bits
// while tracking the width the reader will expect. make_member adds the length and CRC of the
// unpacked data, and archive_of writes the headers around the packed bytes. No state outlives a
// call, so each member starts with a fresh table.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes pack_repeats(const Bytes& data) {
    Bytes out;
    size_t i = 0;
    while (i < data.size()) {
        const uint8_t b = data[i];
        if (b == 0x90) {
            out.push_back(0x90);
            out.push_back(0x00);
            ++i;
            continue;
        }
        // The count includes the byte already written and must fit in one byte, so longer runs
        // split: 300 equal bytes b become b 90h FFh, then b 90h 2Dh. A 90h never gets here; three
        // of them take six bytes.
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == b && run < 255) ++run;
        out.push_back(b);
        if (run >= 3) {
            out.push_back(0x90);
            out.push_back(static_cast<uint8_t>(run));
        } else if (run == 2) {
            out.push_back(b);
        }
        i += run;
    }
    return out;
}

namespace {

// The packing side's view of the hashed table.
struct Slot {
    bool used = false;
    uint8_t suffix = 0;
    // The next slot of the collision chain, 0 at its end. Slot 0 can't be a link target, since
    // seeding the table puts byte 01h there under either hash.
    uint16_t link = 0;
    uint16_t prefix = 0;
};

struct HashedTable {
    Slot slots[4096];
    bool new_hash;

    int hash(uint16_t pred, uint8_t c) const {
        // The sum wraps at 16 bits: prefix FFFFh with 'a' (61h) gives 60h, which lands in slot
        // 1120 with the new hash and 2192 with the old.
        const uint32_t v = static_cast<uint16_t>(pred + c);
        if (new_hash) return static_cast<int>((v * 15073u) % 4096);
        const uint32_t w = v | 0x800u;
        return static_cast<int>((w * w / 64) % 4096);
    }
    int place(uint16_t pred, uint8_t c) {
        int s = hash(pred, c);
        if (slots[s].used) {
            int e = s;
            while (slots[e].link != 0) e = slots[e].link;
            // The search starts 101 past the end of the chain and wraps round. It ends only if
            // some slot is free, so callers must count the room left.
            s = (e + 101) % 4096;
            while (slots[s].used) s = (s + 1) % 4096;
            slots[e].link = static_cast<uint16_t>(s);
        }
        slots[s] = Slot{true, c, 0, pred};
        return s;
    }
    int find(uint16_t pred, uint8_t c) const {
        int s = hash(pred, c);
        for (;;) {
            if (!slots[s].used) return -1;
            // Both fields are compared because chains mix strings: a home slot may already hold an
            // overflow entry from another hash.
            if (slots[s].prefix == pred && slots[s].suffix == c) return s;
            if (slots[s].link == 0) return -1;
            s = slots[s].link;
        }
    }
};

}   // namespace

Bytes crunch_hashed(const Bytes& data, bool new_hash, int* code_count) {
    auto table = std::make_unique<HashedTable>();
    table->new_hash = new_hash;
    // A string's slot number is its code, so the order of insertion matters. Single bytes go in
    // first, ascending, with FFFFh as their prefix; a different order could move collided entries
    // and change the codes.
    for (int c = 0; c < 256; ++c) table->place(0xFFFF, static_cast<uint8_t>(c));
    int room = 4096 - 256;
    std::vector<int> codes;
    if (!data.empty()) {
        int w = table->find(0xFFFF, data[0]);
        for (size_t i = 1; i < data.size(); ++i) {
            const int s = table->find(static_cast<uint16_t>(w), data[i]);
            if (s >= 0) {
                w = s;
                continue;
            }
            codes.push_back(w);
            // With all 4096 slots taken the table freezes, and the remaining data is coded with
            // the strings it already holds.
            if (room > 0) {
                table->place(static_cast<uint16_t>(w), data[i]);
                --room;
            }
            w = table->find(0xFFFF, data[i]);
        }
        codes.push_back(w);
    }
    if (code_count != nullptr) *code_count = static_cast<int>(codes.size());
    Bytes out;
    // Codes 123h and 456h become 12h 34h 56h. An odd last code takes two bytes, the low four bits
    // of the second being zero.
    for (size_t i = 0; i < codes.size(); i += 2) {
        const int a = codes[i];
        const int b = i + 1 < codes.size() ? codes[i + 1] : 0;
        out.push_back(static_cast<uint8_t>(a >> 4));
        out.push_back(static_cast<uint8_t>(((a & 0xF) << 4) | (b >> 8)));
        if (i + 1 < codes.size()) out.push_back(static_cast<uint8_t>(b & 0xFF));
    }
    return out;
}

Bytes pack_codes(const std::vector<int>& codes, int max_width) {
    const int table_size = 1 << max_width;
    // What the reading side will believe when it reads each code.
    int next_free = 257;
    int width = 9;
    int max_code = 511;
    bool clear_pending = false;
    bool first = true;

    Bytes out;
    Bytes group;
    int group_codes = 0;
    uint32_t bit_buffer = 0;
    int bits = 0;
    auto end_group = [&](bool pad) {
        if (bits > 0) {
            group.push_back(static_cast<uint8_t>(bit_buffer));
            bit_buffer = 0;
            bits = 0;
        }
        // The reader takes `width` bytes per group, so a group cut short must be filled up: three
        // 9-bit codes use 4 bytes and are padded to 9. This must run before width changes. The
        // last group of the data stays short.
        if (pad && group_codes > 0) group.resize(static_cast<size_t>(width), 0);
        out.insert(out.end(), group.begin(), group.end());
        group.clear();
        group_codes = 0;
    };

    for (const int code : codes) {
        if (next_free > max_code) {
            end_group(true);
            ++width;
            // At full width the limit is table_size itself, which next_free never passes, so the
            // width stops growing. Before that, next_free reaching 512 moves from 9 to 10 bits.
            max_code = width == max_width ? table_size : (1 << width) - 1;
        }
        if (clear_pending) {
            end_group(true);
            width = 9;
            max_code = 511;
            clear_pending = false;
        }
        // Eight codes of `width` bits fill exactly `width` bytes, so a full group needs no
        // padding.
        if (group_codes == 8) end_group(false);
        if (code < 0 || code >= (1 << width)) throw std::invalid_argument("code wider than its group");
        bit_buffer |= static_cast<uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            group.push_back(static_cast<uint8_t>(bit_buffer));
            bit_buffer >>= 8;
            bits -= 8;
        }
        ++group_codes;

        if (code == 256 && !first) {
            // A first 256 is a code like any other, no clear.
            clear_pending = true;
            // One below the starting value, because the code after a clear still counts up by one,
            // while the very first code of the data doesn't. Both paths go on from 257, as
            // crunch_variable numbers its strings.
            next_free = 256;
        } else if (first) {
            first = false;
        } else if (next_free < table_size) {
            ++next_free;
        }
    }
    end_group(false);
    return out;
}

Bytes crunch_variable(const Bytes& data, int max_width, int clear_every) {
    const int table_size = 1 << max_width;
    std::map<std::pair<int, int>, int> strings;
    int next = 257;
    std::vector<int> codes;
    if (!data.empty()) {
        int w = data[0];
        int emitted = 0;
        for (size_t i = 1; i < data.size(); ++i) {
            const auto found = strings.find({w, data[i]});
            if (found != strings.end()) {
                w = found->second;
                continue;
            }
            codes.push_back(w);
            if (next < table_size) strings[{w, data[i]}] = next++;
            w = data[i];
            // The clear comes after w was reset to a single byte, which needs no table entry and
            // so stays valid once the strings are gone. Clear codes themselves aren't counted.
            if (clear_every > 0 && ++emitted % clear_every == 0) {
                codes.push_back(256);
                strings.clear();
                next = 257;
            }
        }
        codes.push_back(w);
    }
    return pack_codes(codes, max_width);
}

Bytes pack_member(int method, const Bytes& data) {
    switch (method) {
    case 1:
    case 2:
        return data;
    case 3:
        return pack_repeats(data);
    case 5:
        return crunch_hashed(data, false);
    case 6:
        return crunch_hashed(pack_repeats(data), false);
    case 7:
        return crunch_hashed(pack_repeats(data), true);
    case 8: {
        // The width byte stands ahead of the bit groups and belongs to none of them.
        Bytes out{12};
        const Bytes codes = crunch_variable(pack_repeats(data), 12);
        out.insert(out.end(), codes.begin(), codes.end());
        return out;
    }
    case 9:
        return crunch_variable(data, 13);
    default:
        throw std::invalid_argument("no reference packer for this method");
    }
}

// CRC-16 with the reflected polynomial A001h, starting from 0 and with no final inversion: the
// text "123456789" gives BB3Dh.
uint16_t crc16_of(const Bytes& data) {
    uint16_t crc = 0;
    for (const uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

Member make_member(const std::string& name, int method, const Bytes& data) {
    Member m;
    m.name = name;
    m.method = method;
    m.packed = pack_member(method, data);
    m.length = static_cast<uint32_t>(data.size());
    m.crc = crc16_of(data);
    return m;
}

Bytes archive_of(const std::vector<Member>& members, bool end_mark) {
    Bytes out;
    auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    for (const Member& m : members) {
        out.push_back(0x1A);
        out.push_back(static_cast<uint8_t>(m.method));
        // The name field is always 13 bytes, zero filled; a name of 13 characters or more leaves
        // no closing zero. The whole header takes 29 bytes, its numbers low byte first.
        for (size_t i = 0; i < 13; ++i) out.push_back(i < m.name.size() ? static_cast<uint8_t>(m.name[i]) : 0);
        put32(static_cast<uint32_t>(m.packed.size()));
        put16(m.date);
        put16(m.time);
        put16(m.crc);
        put32(m.length);
        out.insert(out.end(), m.packed.begin(), m.packed.end());
    }
    // The end mark is the start of a header with method 0, and nothing follows it.
    if (end_mark) {
        out.push_back(0x1A);
        out.push_back(0x00);
    }
    return out;
}

}   // namespace arc_test
