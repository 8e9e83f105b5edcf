// Scratch drive, memory buffer and member helpers for the archive tests:
// archives are written to a scratch directory mapped as drive C: and read
// back through the program's own member layer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "arc/arc_format.h"
#include "arc/member.h"
#include "arc_test_codec.h"
#include "core/store.h"
#include "test_support.h"

namespace arc_test {

// Decoded member bytes fed from memory: the packed data sits in the input
// area and the reader's budget covers exactly it, so no file is involved.
class MemoryMember {
public:
    explicit MemoryMember(const Bytes& packed);
    ~MemoryMember();
    MemoryMember(const MemoryMember&) = delete;
    MemoryMember& operator=(const MemoryMember&) = delete;

    ByteReader& reader() { return reader_; }

private:
    Bytes area_;
    uint8_t* saved_buffer_;
    unsigned saved_size_;
    InputArea in_;
    ByteReader reader_;
};

// A list entry of a member of the method whose length is not known (a
// squeezed member is then not cut at its length).
FileEntry member_entry(int method, uint32_t length = 0xFFFFFFFFu);

// Calls the source until it ends; a source that goes on past `limit`
// bytes fails the test instead of hanging it.
Bytes drain(ByteSource source, size_t limit = 64u << 20);

// A second member decoder beside zoom_decoder.
extern MemberDecoder other_decoder;

// Two started decodes run side by side: a block of a few bytes to a few
// thousand from one, then from the other, until each has ended or given
// more than its `limit` of bytes. What each gave.
std::array<Bytes, 2> read_interleaved(MemberDecoder& first, MemberDecoder& second, const std::array<size_t, 2>& limit,
                                      unsigned seed);

struct Extracted {
    int result = -1;
    uint16_t crc = 0;   // the CRC extraction took of the bytes it wrote
    Bytes bytes;
    std::string messages;
};

class ArcFiles : public test_support::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void put(const std::string& name, const Bytes& bytes) const;
    Bytes get(const std::string& name) const;
    std::string dir() const { return c_dir(); }

    // Opens the archive as the zoom does and reads its directory; the
    // entries come back as the zoom fills them.
    std::vector<FileEntry> open_archive(const std::string& name, std::vector<ArcHeader>* headers = nullptr);
    void close_archive();
    // select_member, then extract_member into OUT.BIN.
    Extracted extract(const FileEntry& entry, const std::string& out_name = "OUT.BIN");
    // select_member, then the byte source as view and print use it;
    // `left` receives what is left of the member's budget after it.
    Bytes view(const FileEntry& entry, uint64_t* left = nullptr);
    std::string messages();
};

std::string text_of(const Bytes& bytes);

}   // namespace arc_test
