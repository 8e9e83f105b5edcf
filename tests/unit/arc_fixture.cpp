// Scratch drive and member helpers for the archive tests.
#include "arc_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "arc/listing.h"
#include "core/buffer_io.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace arc_test {

// Feeds the program's decoders from memory or from archives on the scratch drive, and collects the
// output for the tests to compare. MemoryMember borrows the global input buffer for its lifetime;
// the decode helpers pull bytes until a short read or an out-of-range value ends them. The
// ArcFiles methods share archive_handle and zoom_decoder: put writes an archive, open_archive
// opens it and builds its entries, and extract or view then decodes one of them.
MemoryMember::MemoryMember(const Bytes& packed)
    : area_(std::max<size_t>(packed.size(), 16), 0), saved_buffer_(memory_buffer), saved_size_(memory_buffer_size) {
    // Thrown before the globals are touched: a constructor that throws gets no destructor call, so
    // nothing would put them back.
    if (packed.size() >= 0xFFF0) throw std::length_error("a memory member must fit the input area");
    std::copy(packed.begin(), packed.end(), area_.begin());
    memory_buffer = area_.data();
    memory_buffer_size = static_cast<unsigned>(area_.size());
    in_ = input_area(-1, static_cast<unsigned>(packed.size()));
    in_.in_pos = 0;
    // The budget is the packed size, not the area's: 3 packed bytes sit in an area of 16, and the
    // 13 padding zeros stay outside the member.
    reader_ = budget_reader(in_, packed.size());
}

MemoryMember::~MemoryMember() {
    // Puts back what the constructor found, so nested members must end in reverse order of
    // creation.
    memory_buffer = saved_buffer_;
    memory_buffer_size = saved_size_;
}

MemberDecoder other_decoder;

std::array<Bytes, 2> read_interleaved(MemberDecoder& first, MemberDecoder& second, const std::array<size_t, 2>& limit,
                                      unsigned seed) {
    std::mt19937 rng(seed);
    MemberDecoder* const decoders[2] = {&first, &second};
    std::array<Bytes, 2> got;
    bool ended[2] = {false, false};
    for (int turn = 0; !(ended[0] && ended[1]); ++turn) {
        const int k = turn % 2;
        if (ended[k]) continue;
        // Every third turn asks for 1 to 9 bytes, the others for 1 to 4000. The short blocks reach
        // both decoders: turn 0 is the first's, turn 3 the second's.
        Bytes block(1 + rng() % (turn % 3 == 0 ? 9 : 4000));
        const size_t n = member_read(*decoders[k], block.data(), block.size());
        got[k].insert(got[k].end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(n));
        // A member that ends exactly with a full block needs one more turn, which reads 0 bytes.
        ended[k] = n < block.size() || got[k].size() > limit[k];
    }
    return got;
}

FileEntry member_entry(int method, uint32_t length) {
    FileEntry entry{};
    entry.method = static_cast<uint8_t>(method);
    entry.size = length;
    return entry;
}

Bytes drain(ByteSource source, size_t limit) {
    Bytes out;
    for (;;) {
        const int c = source_next(source);
        if (c < 0 || c > 255) break;
        out.push_back(static_cast<uint8_t>(c));
        if (out.size() > limit) {
            ADD_FAILURE() << "byte source did not end";
            break;
        }
    }
    return out;
}

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void ArcFiles::SetUp() {
    ProgramTest::SetUp();
    zoom_mode = ZOOM_MEMBERS;
}

void ArcFiles::TearDown() {
    close_archive();
    ProgramTest::TearDown();
}

void ArcFiles::put(const std::string& name, const Bytes& bytes) const {
    test_support::write_file(dir() + "/" + name, text_of(bytes));
}

Bytes ArcFiles::get(const std::string& name) const {
    const std::string text = test_support::read_file(dir() + "/" + name);
    return Bytes(text.begin(), text.end());
}

std::vector<FileEntry> ArcFiles::open_archive(const std::string& name, std::vector<ArcHeader>* headers) {
    close_archive();
    std::vector<FileEntry> entries;
    int handle = -1;
    if (dos_open(name.c_str(), 0, handle) != DOS_OK) {
        ADD_FAILURE() << "cannot open " << name;
        return entries;
    }
    archive_handle = handle;
    std::vector<ArcHeader> records(ARC_MAX_MEMBERS);
    bool read_failed = false;
    const int n = read_arc_directory(archive_handle, records.data(), read_failed);
    EXPECT_FALSE(read_failed) << name;
    uint32_t offset = 0;
    // The offset is carried from entry to entry, so the records must be taken in archive order: 18
    // bytes of data behind a 29-byte header put the next member's data at 29 + 18 + 29 = 76.
    for (int i = 0; i < n; ++i) entries.push_back(member_entry(records[static_cast<size_t>(i)], offset));
    records.resize(static_cast<size_t>(n));
    if (headers != nullptr) *headers = records;
    return entries;
}

void ArcFiles::close_archive() {
    if (archive_handle >= 0) dos_close(archive_handle);
    archive_handle = -1;
}

Extracted ArcFiles::extract(const FileEntry& entry, const std::string& out_name) {
    Extracted x;
    int out = -1;
    if (dos_create(out_name.c_str(), 0, out) != DOS_OK) {
        ADD_FAILURE() << "cannot create " << out_name;
        return x;
    }
    select_member(entry);
    x.result = extract_member(zoom_decoder, out, entry);
    x.crc = zoom_decoder.crc.crc;
    dos_close(out);
    // Fetching the messages also clears them, so text left unread from before the extraction would
    // show up here.
    x.messages = messages();
    for (const auto& item : std::filesystem::directory_iterator(dir())) {
        std::string host = item.path().filename().string();
        std::string upper = host;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The host's file name may differ in case, so it is compared in capitals; an out_name with
        // small letters never matches and leaves bytes empty.
        if (upper == out_name) x.bytes = get(host);
    }
    return x;
}

Bytes ArcFiles::view(const FileEntry& entry, uint64_t* left) {
    select_member(entry);
    // At most 2048 bytes of input area, so a longer member has to be read in several fills.
    InputArea in = input_area(archive_handle, std::min(memory_buffer_size, 2048u));
    ByteReader reader = member_reader(in);
    member_start(zoom_decoder, entry, reader);
    const Bytes bytes = drain(member_source(zoom_decoder));
    if (left != nullptr) *left = reader.member_remaining;
    return bytes;
}

std::string ArcFiles::messages() { return console_test_output(); }

}   // namespace arc_test
