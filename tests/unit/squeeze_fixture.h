// Shared set-up of the squeeze tests: drive C: (logged, current) and D:
// mapped to scratch directories, the memory buffer and list store, and
// helpers that run the codec over files and read what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/state.h"
#include "core/store.h"
#include "squeeze/sq_format.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"
#include "test_support.h"

namespace squeeze_test {

// Host path of the file a DOS name addresses in `dir` (host names are
// matched without regard to case), or "" when there is none.
std::string host_file(const std::string& dir, const std::string& dos_name);

// A list entry for a file of drive C:'s root: NAME.EXT in FCB form.
FileEntry entry_for(const std::string& dos_name, uint32_t size, uint16_t time = 0x6C45, uint16_t date = 0x5A21);

// What sq_read_header and usq_decode_all made of a squeezed file.
struct Decoded {
    int header = -1;      // sq_read_header's result
    int result = -1;      // usq_decode_all's result (when the header was usable)
    std::string bytes;    // the decoded bytes
    std::string stored;   // the stored name, as the header holds it
};

class SqueezeFiles : public test_support::ProgramTest {
protected:
    void SetUp() override;

    std::string d_dir() const { return scratch_.path() + "/d"; }
    void put_c(const std::string& host_name, const std::string& bytes) const {
        test_support::write_file(c_dir() + "/" + host_name, bytes);
    }

    // The codec alone: the first pass over `data`, then the header and the
    // coded data (no trailer) written with an input and output area of
    // `area` bytes each. `encode_result` receives sq_encode_all's result.
    std::string squeeze_bytes(const std::string& data, const char* name, unsigned area = 0,
                              int* encode_result = nullptr);
    // The decoder alone over the bytes of a squeezed file, with input and
    // output areas of `area` bytes. With `fill_symbol` set, every slot of
    // the header's table holds that symbol's leaf before the read, so a
    // decoder that strays beyond the stored nodes shows it.
    Decoded unsqueeze_bytes(const std::string& file, unsigned area = 0, int fill_symbol = -1);

    long estimate_ = -1;   // sq_analyze's result in the last squeeze_bytes
    SqEncoder sq{};        // the squeezer's state in the last squeeze_bytes
    UsqDecoder usq{};      // the decoder's state in the last unsqueeze_bytes
};

}   // namespace squeeze_test
