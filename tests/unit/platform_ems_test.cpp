// The emulated LIM EMS driver (real shared pages, status codes, injected
// faults) and the capped DOS memory allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

// These tests call the emulated EMS driver as a program would, with a function number, AL, BX and
// DX, and check the status and the bytes seen through the page frame. The frame is a window of
// four 16 KB physical pages onto the logical pages a handle owns, so most tests allocate, map and
// then touch memory. Settings come from environment variables that take effect on
// reinitialisation, so each is set first and reinit called after it. The last tests cover the DOS
// allocator and its cap in the same way.
constexpr size_t PAGE = 16384;

class PlatformEms : public ::testing::Test {
protected:
    void SetUp() override { reinit(); }
    // The variables go before the reinitialisation, so the next test starts without injected
    // faults or a cap.
    void TearDown() override {
        for (const char* var : {"TOLVANE_EMS", "TOLVANE_EMS_FAIL", "TOLVANE_DOS_MEMORY"})
            unsetenv(var);
        std::string error;
        platform_reinit_for_tests(error);
    }
    static void reinit() {
        std::string error;
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
    }
    // BX and DX are references because the driver returns results in them, such as the handle in
    // DX.
    static int call(uint8_t function, uint8_t al, uint16_t& bx, uint16_t& dx) {
        return ems_interrupt(function, al, bx, dx);
    }
    // A failed allocation is recorded but does not stop the test; the DX value is returned all the
    // same.
    static uint16_t allocate(uint16_t pages) {
        uint16_t bx = pages, dx = 0;
        EXPECT_EQ(call(0x43, 0, bx, dx), 0);
        return dx;
    }
    static int map(uint8_t physical, uint16_t logical, uint16_t handle) {
        uint16_t bx = logical, dx = handle;
        return call(0x44, physical, bx, dx);
    }
};

TEST_F(PlatformEms, PhysicalPagesShareBytesOnlyForTheSameLogicalPage) {
    uint16_t bx = 0, dx = 0;
    ASSERT_EQ(call(0x40, 0, bx, dx), 0);
    ASSERT_EQ(call(0x41, 0, bx, dx), 0);
    EXPECT_NE(bx, 0);
    uint8_t* frame = ems_page_frame();
    ASSERT_NE(frame, nullptr);
    uint16_t handle = allocate(2);
    ASSERT_EQ(map(0, 0, handle), 0);
    ASSERT_EQ(map(1, 0, handle), 0);
    frame[10] = 0xA5;
    EXPECT_EQ(frame[PAGE + 10], 0xA5);   // the same logical page twice
    // Remapping physical page 1 shows logical page 1, which is new and reads as zero.
    ASSERT_EQ(map(1, 1, handle), 0);
    EXPECT_EQ(frame[PAGE + 10], 0x00);
    frame[PAGE + 10] = 0x5A;
    EXPECT_EQ(frame[10], 0xA5);
    // The bytes live with the logical page, not with the window.
    ASSERT_EQ(map(3, 0, handle), 0);
    // Logical page 0 was mapped at window 3 just before, so this swaps the contents: A5h now shows
    // at 3 * 16384 + 10 = 49162 and 5Ah at 10.
    ASSERT_EQ(map(0, 1, handle), 0);
    EXPECT_EQ(frame[3 * PAGE + 10], 0xA5);
    EXPECT_EQ(frame[10], 0x5A);
    memset(frame + 3 * PAGE, 0x11, PAGE);   // the whole window is usable
    ASSERT_EQ(map(2, 0, handle), 0);
    // Offset 49151 is the last byte of window 2. It shows the fill made through window 3, since
    // both map logical page 0.
    EXPECT_EQ(frame[2 * PAGE + PAGE - 1], 0x11);
}

TEST_F(PlatformEms, HandlesKeepTheirPagesApartAndFreedPagesComeBackEmpty) {
    uint8_t* frame = ems_page_frame();
    uint16_t a = allocate(1);
    uint16_t b = allocate(1);
    EXPECT_NE(a, b);
    ASSERT_EQ(map(0, 0, a), 0);
    ASSERT_EQ(map(1, 0, b), 0);
    frame[0] = 1;
    frame[PAGE] = 2;
    EXPECT_EQ(frame[0], 1);
    uint16_t bx = 0, dx = a;
    ASSERT_EQ(call(0x45, 0, bx, dx), 0);
    EXPECT_EQ(frame[0], 0);   // the window no longer shows the freed page
    // The new handle may be given the page just freed, so it must read as zero and not as the old
    // 1.
    uint16_t c = allocate(1);
    ASSERT_EQ(map(0, 0, c), 0);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[PAGE], 2);
}

// Where the host refuses memory without a name (memfd) or the giving back
// of a freed page (fallocate), the driver is still there, its windows
// still share the bytes of one logical page, and a freed page still comes
// back as zeros.
TEST_F(PlatformEms, PagesKeepTheirPromisesWhereTheHostRefusesItsMemoryCalls) {
    for (HostCall refused : {HostCall::COUNT, HostCall::MEMFD, HostCall::PUNCH_HOLE}) {
        SCOPED_TRACE(refused == HostCall::COUNT ? "nothing refused" : host_call_name(refused));
        if (refused != HostCall::COUNT)
            host_call_refuse_for_tests(refused, true);
        reinit();
        uint16_t bx = 0, dx = 0;
        EXPECT_EQ(call(0x40, 0, bx, dx), 0);
        uint8_t* frame = ems_page_frame();
        ASSERT_NE(frame, nullptr);
        uint16_t a = allocate(1);
        ASSERT_EQ(map(0, 0, a), 0);
        ASSERT_EQ(map(1, 0, a), 0);
        memset(frame, 0x5A, PAGE);
        EXPECT_EQ(frame[PAGE + PAGE - 1], 0x5A);
        bx = 0, dx = a;
        ASSERT_EQ(call(0x45, 0, bx, dx), 0);
        uint16_t b = allocate(1);
        ASSERT_EQ(map(2, 0, b), 0);
        EXPECT_EQ(frame[2 * PAGE], 0);
        EXPECT_EQ(frame[2 * PAGE + PAGE - 1], 0);
        if (refused != HostCall::COUNT)
            host_call_refuse_for_tests(refused, false);
    }
}

TEST_F(PlatformEms, StatusCodes) {
    // With two pages, logical 0 and 1 are valid and 2 is the first one refused; physical pages run
    // from 0 to 3, so 4 is refused.
    uint16_t handle = allocate(2);
    struct Case {
        const char* what;
        uint8_t function, al;
        uint16_t bx, dx;
        int status;
    } cases[] = {
        {"map with an unknown handle", 0x44, 0, 0, 60, 0x83},
        {"map with handle 0", 0x44, 0, 0, 0, 0x83},
        {"logical page past the allocation", 0x44, 0, 2, handle, 0x8A},
        {"physical page 4", 0x44, 4, 0, handle, 0x8B},
        {"deallocate an unknown handle", 0x45, 0, 0, 61, 0x83},
        {"more pages than the driver has", 0x43, 0, 60000, 0, 0x87},
        {"undefined function", 0x4F, 0, 0, 0, 0x84},
    };
    for (const Case& c : cases) {
        // The registers are copied because the driver may write to them and the cases are const.
        uint16_t bx = c.bx, dx = c.dx;
        EXPECT_EQ(call(c.function, c.al, bx, dx), c.status) << c.what;
    }
}

TEST_F(PlatformEms, PagesAndHandlesRunOut) {
    uint16_t bx = 0, dx = 0;
    ASSERT_EQ(call(0x42, 0, bx, dx), 0);
    const uint16_t total = dx;
    // Function 42h gives the free pages in BX and the total in DX; they are equal while nothing is
    // allocated.
    EXPECT_EQ(bx, total);
    bx = total;
    ASSERT_EQ(call(0x43, 0, bx, dx), 0);
    uint16_t all = dx;
    bx = 1;
    EXPECT_EQ(call(0x43, 0, bx, dx), 0x88);   // none free, though the driver has pages
    bx = 0;
    ASSERT_EQ(call(0x45, 0, bx, all), 0);
    int status = 0;
    int handles = 0;
    // One page per handle makes handles run out before pages, giving 85h and not 88h. The limit of
    // 1000 ends the loop if no error ever comes.
    while (status == 0 && handles < 1000) {
        bx = 1;
        status = call(0x43, 0, bx, dx);
        handles += status == 0;
    }
    EXPECT_EQ(status, 0x85);
    EXPECT_GT(handles, 10);
}

TEST_F(PlatformEms, InjectedStatusIsReturnedForThatFunction) {
    // The setting is function and status in hexadecimal, so only 44h fails; allocating with 43h
    // still works.
    setenv("TOLVANE_EMS_FAIL", "44:8A", 1);
    reinit();
    uint16_t handle = allocate(2);
    EXPECT_EQ(map(0, 0, handle), 0x8A);
    EXPECT_EQ(map(0, 1, handle), 0x8A);   // every call, not only the first
    uint16_t bx = 0, dx = 0;
    EXPECT_EQ(call(0x41, 0, bx, dx), 0);
}

TEST_F(PlatformEms, InjectedBusyLastsThreeCalls) {
    setenv("TOLVANE_EMS_FAIL", "43:82", 1);
    reinit();
    uint16_t bx = 1, dx = 0;
    for (int i = 0; i < 3; ++i) {
        // BX is set again before each call because the driver may have changed it.
        bx = 1;
        EXPECT_EQ(call(0x43, 0, bx, dx), 0x82) << "call " << i;
    }
    bx = 1;
    EXPECT_EQ(call(0x43, 0, bx, dx), 0);
    EXPECT_NE(dx, 0);
    bx = 1;
    EXPECT_EQ(call(0x43, 0, bx, dx), 0);   // and stays well afterwards
}

// A setting that cannot be used is named on standard error and ignored:
// the driver is there and no fault is injected.
TEST_F(PlatformEms, UnusableSettingsAreReportedAndIgnored) {
    const test_support::SettingCase cases[] = {
        {"TOLVANE_EMS_FAIL", "44-8A", "tolvane: TOLVANE_EMS_FAIL=44-8A: expected <function hex>:<status hex>; ignored\n"},
        {"TOLVANE_EMS", "bogus", "tolvane: TOLVANE_EMS=bogus: not on or off; ignored\n"},
        {"TOLVANE_EMS", "on", ""},
    };
    for (const test_support::SettingCase& c : cases) {
        EXPECT_EQ(test_support::warnings_for(c), c.warning);
        // Allocating and mapping after each setting shows that the driver is present and no fault
        // is active.
        uint16_t handle = allocate(2);
        EXPECT_EQ(map(0, 1, handle), 0) << c.variable << "=" << c.value;
    }
}

TEST_F(PlatformEms, EmsCanBeSwitchedOff) {
    setenv("TOLVANE_EMS", "off", 1);
    reinit();
    uint16_t bx = 0, dx = 0;
    // With no driver the call gives -1, which cannot be mistaken for an EMS status byte.
    EXPECT_EQ(call(0x40, 0, bx, dx), -1);
    EXPECT_EQ(call(0x41, 0, bx, dx), -1);
    EXPECT_EQ(ems_page_frame(), nullptr);
}

// ---- DOS memory ------------------------------------------------------------------

TEST_F(PlatformEms, DosMemoryCapLimitsWhatIsHandedOut) {
    setenv("TOLVANE_DOS_MEMORY", "100000", 1);
    reinit();
    size_t largest = 0;
    void* a = dos_alloc(65520, &largest);
    ASSERT_NE(a, nullptr);
    // After a success, largest is what remains under the cap: 100000 - 65520 = 34480. The second
    // request exceeds that, fails and leaves the figure unchanged.
    EXPECT_EQ(largest, 100000u - 65520u);
    memset(a, 0xCC, 65520);
    void* b = dos_alloc(65520, &largest);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(largest, 34480u);
    // The size is passed by value, so the same variable can receive the new remainder, here 0.
    void* c = dos_alloc(largest, &largest);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(largest, 0u);
    EXPECT_EQ(dos_alloc(1, &largest), nullptr);
    dos_free(a);
    // Fits only because freeing the first block gave its 65520 bytes back to the cap.
    void* d = dos_alloc(65520, &largest);
    EXPECT_NE(d, nullptr);
    dos_free(c);
    dos_free(d);
    dos_free(nullptr);
    // A cap that cannot be read is named and ignored: no cap.
    EXPECT_EQ(test_support::warnings_for({"TOLVANE_DOS_MEMORY", "lots", ""}),
              "tolvane: TOLVANE_DOS_MEMORY=lots: not a number of bytes; ignored\n");
    // 1 MiB is well above the earlier cap of 100000, so success shows that no cap is left.
    a = dos_alloc(1 << 20, &largest);
    EXPECT_NE(a, nullptr);
    dos_free(a);
}

// A cap is digits, optionally K or M; anything else is named and leaves no
// cap at all (strtoull alone would read "-5" as a cap of 2^64 - 5, silently).
TEST_F(PlatformEms, UnreadableDosMemoryCapsAreNamed) {
    // The values cover a sign, a leading space, an unknown suffix and a suffix without digits.
    const test_support::SettingCase cases[] = {
        {"TOLVANE_DOS_MEMORY", "-5", "tolvane: TOLVANE_DOS_MEMORY=-5: not a number of bytes; ignored\n"},
        {"TOLVANE_DOS_MEMORY", " 5", "tolvane: TOLVANE_DOS_MEMORY= 5: not a number of bytes; ignored\n"},
        {"TOLVANE_DOS_MEMORY", "12Q", "tolvane: TOLVANE_DOS_MEMORY=12Q: not a number of bytes; ignored\n"},
        {"TOLVANE_DOS_MEMORY", "K", "tolvane: TOLVANE_DOS_MEMORY=K: not a number of bytes; ignored\n"},
    };
    for (const test_support::SettingCase& c : cases) {
        EXPECT_EQ(test_support::warnings_for(c), c.warning);
        // A null pointer is passed for the remainder, which this caller does not need.
        void* block = dos_alloc(1 << 20, nullptr);
        EXPECT_NE(block, nullptr) << c.value;
        dos_free(block);
    }
    EXPECT_EQ(test_support::warnings_for({"TOLVANE_DOS_MEMORY", "64K", ""}), "");
}

}   // namespace
