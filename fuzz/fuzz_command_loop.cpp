// Fuzz target: the whole program on keys from the input, as a user at a
// pipe would type them, over a small tree built afresh for every run: text,
// binary, a squeezed file, an archive with stored, packed and squeezed
// members, names that need aliases, a subdirectory, and a second drive
// with little room. Whatever the keys do, the program ends through its
// own exit, and no output is left half-written under a temporary name.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/command_loop.h"
#include "core/store.h"
#include "platform/test_hooks.h"
#include "scratch_drive.h"

namespace {

constexpr size_t MAX_KEYS = 512;

// 100 bytes of 'A' squeezed, with its date and time trailer.
const uint8_t SQUEEZED_A[] = {0x76, 0xFF, 0x64, 0x19, 0x41, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x03,
                              0x00, 0x01, 0x00, 0x02, 0x00, 0x9B, 0xFF, 0x6F, 0xFF, 0xBE, 0xFF,
                              0xFF, 0xFE, 0xC9, 0x77, 0xFF, 0xE1, 0x1C, 0x00, 0x70, 0x58, 0x8C};

uint16_t crc16(const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char c : data) {
        crc ^= c;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One member: its header (method, name, packed size, date, time, CRC,
// length) and its packed bytes.
void add_member(std::string& archive, int method, const char* name, const std::string& packed,
                const std::string& plain) {
    archive += '\x1A';
    archive += static_cast<char>(method);
    std::string field(name);
    field.resize(13, '\0');
    archive += field;
    put_le(archive, static_cast<uint32_t>(packed.size()), 4);
    put_le(archive, 0x1CE1, 2);
    put_le(archive, 0x7000, 2);
    put_le(archive, crc16(plain), 2);
    put_le(archive, static_cast<uint32_t>(plain.size()), 4);
    archive += packed;
}

std::string archive_bytes() {
    std::string archive;
    add_member(archive, 2, "NOTE.TXT", "stored member\r\n", "stored member\r\n");
    // Method 3: 'x' then a run marker for 40 copies in all, and a literal 90h.
    const std::string runs = std::string("x\x90\x28", 3) + std::string("\x90\x00", 2) + "end";
    add_member(archive, 3, "RUNS.DAT", runs, std::string(40, 'x') + '\x90' + "end");
    // Method 4: the node table and data of the squeezed file above.
    const std::string tree(reinterpret_cast<const char*>(SQUEEZED_A) + 10, 15);
    add_member(archive, 4, "A.TXT", tree, std::string(100, 'A'));
    archive += std::string("\x1A\x00", 2);
    return archive;
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void build_tree(const fuzz::ScratchDrives& drives) {
    const std::string c = drives.drive('C');
    static const std::string archive = archive_bytes();
    // clang-format off
    write(c + "/readme.txt", "A short text\twith a tab,\r\na long line " + std::string(200, '-') + "\r\n\x1A" "after");
    // clang-format on
    std::string binary;
    for (int i = 0; i < 2048; ++i) binary += static_cast<char>(i * 7);
    write(c + "/data.bin", binary);
    write(c + "/a.tqt", std::string(reinterpret_cast<const char*>(SQUEEZED_A), sizeof SQUEEZED_A));
    write(c + "/pack.arc", archive);
    // Names that need aliases: long, spaced, two dots, and case variants.
    for (const char* name : {"Annual Report 1.docx", "Annual Report 2.docx", "Annual.Report.txt", "README.TXT",
                             "ReadMe.txt", ".hidden"})
        write(c + "/" + name, name);
    std::filesystem::create_directories(c + "/sub/deep");
    write(c + "/sub/inner.txt", "inner\r\n");
    write(c + "/sub/deep/x.c", "int x;\n");
}

const fuzz::ScratchDrives drives("CD");

}   // namespace

// The program starts the platform itself, at each run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TOLVANE_DRIVE_D_SIZE", "64K", 1);
    setenv("TOLVANE_PRINTER", (drives.root() + "/printer.txt").c_str(), 1);
    setenv("TZ", "UTC", 1);
    // The shell escape finds nothing to start.
    unsetenv("COMSPEC");
    setenv("SHELL", (drives.root() + "/no-shell").c_str(), 1);
    unsetenv("OS");
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0) std::abort();
    close(null);
    platform_test_exit_throws(true);
    console_test_capture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_KEYS) return 0;
    fuzz::start_run(drives);
    build_tree(drives);
    console_test_input(std::string(reinterpret_cast<const char*>(data), size));
    char name[] = "tolvane";
    char* argv[] = {name, nullptr};
    try {
        tolvane_main(1, argv);
        __builtin_trap();   // the program ends only through platform_exit
    } catch (const PlatformExit& e) {
        // A fatal error leaves the memory to the caller.
        if (e.status != 0) release_memory(1);
    }
    console_test_output();
    // Any output not finished must be gone: the program removes its
    // temporary files on every way out it takes.
    fuzz::check_no_partial_output(drives);
    return 0;
}
