// The file list store over EMS and conventional memory, and the sort.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/directory.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"

namespace {

// Fills the store with 600 entries, once over EMS and once over conventional memory, then reads,
// rewrites, sorts and moves them. Each entry's size holds the slot it was first put in, and its
// alias flag is that number's lowest bit, so an entry can be recognised wherever it ends up and
// its flag checked against it.
FileEntry numbered(int n) {
    FileEntry entry{};
    char name[32];
    // The name is 'F', seven digits and three digits, exactly eleven bytes. Multiplying by 7919
    // scatters the order, so the sort has work to do: 1 gives F0000919001 and 2 gives F0000838002.
    // The last three digits keep the names distinct.
    std::snprintf(name, sizeof name, "F%07d%03d", (n * 7919) % 1000, n % 1000);
    std::memcpy(entry.name, name, 11);
    entry.size = static_cast<uint32_t>(n);
    return entry;
}

// Runs each test with and without the EMS driver.
class StoreTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            unsetenv("TOLVANE_EMS");
        else
            setenv("TOLVANE_EMS", "off", 1);
        std::string error;
        ASSERT_EQ(platform_init(error), 0) << error;
        ems_reset_detection();
        acquire_memory(1);
        ASSERT_EQ(ems_in_use, GetParam());
        for (int i = 0; i < 600; ++i) {
            FileEntry entry = numbered(i);
            // The slot must be chosen first, since store_put and store_put_aliased take no index.
            store_set_slot(i);
            store_put(entry);
            store_put_aliased(static_cast<uint8_t>(i % 2));
        }
        entry_count = 600;
    }
    void TearDown() override {
        release_memory(1);
        unsetenv("TOLVANE_EMS");
        entry_count = 0;
    }
};

TEST_P(StoreTest, EntriesOnBothPagesReadBack) {
    FileEntry entry;
    store_get(entry, 599);
    EXPECT_EQ(entry.size, 599u);
    store_get(entry, 3);
    EXPECT_EQ(entry.size, 3u);
    store_get(entry, 512);
    EXPECT_EQ(entry.size, 512u);
    store_get(entry, 511);
    EXPECT_EQ(entry.size, 511u);
}

// Reading slot 550 between the two writes moves the target of store_put, so each tag must land in
// its own slot.
TEST_P(StoreTest, PutWritesTheSlotLastRead) {
    FileEntry entry;
    store_get(entry, 7);
    entry.tag = 1;
    store_put(entry);
    store_get(entry, 550);
    entry.tag = 2;
    store_put(entry);
    store_get(entry, 7);
    EXPECT_EQ(entry.tag, 1);
    store_get(entry, 550);
    EXPECT_EQ(entry.tag, 2);
}

TEST_P(StoreTest, SortOrdersAcrossThePageBoundary) {
    sort_list(entry_count);
    FileEntry previous, entry;
    store_get(previous, 0);
    for (int i = 1; i < entry_count; ++i) {
        store_get(entry, i);
        ASSERT_LE(std::memcmp(previous.name, entry.name, 11), 0) << "slot " << i;
        // The alias flag beside the slot went where its entry went.
        ASSERT_EQ(store_aliased(i), entry.size % 2) << "slot " << i;
        previous = entry;
    }
    // Every entry is still there exactly once.
    long sum = 0;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        sum += entry.size;
    }
    // The sizes 0 to 599 add up to 179700.
    EXPECT_EQ(sum, 599L * 600 / 2);
}

TEST_P(StoreTest, MoveClosesAGapAndParksTheTop) {
    // The arguments are target, source and count: slots 101 to 599 move down to 100 to 598.
    store_move(100, 101, 499);   // delete slot 100
    FileEntry entry;
    store_get(entry, 100);
    EXPECT_EQ(entry.size, 101u);
    EXPECT_EQ(store_aliased(100), 1);
    store_get(entry, 598);
    EXPECT_EQ(entry.size, 599u);
    EXPECT_EQ(store_aliased(598), 1);
    // Copies slots 0 to 127 to 896 to 1023. After the first move slot 127 holds entry 128, so slot
    // 1023 shows 128 with flag 0.
    store_move(896, 0, 128);
    store_get(entry, 896 + 5);
    EXPECT_EQ(entry.size, 5u);
    EXPECT_EQ(store_aliased(896 + 5), 1);
    store_get(entry, 1023);
    EXPECT_EQ(entry.size, 128u);
    EXPECT_EQ(store_aliased(1023), 0);
    store_get(entry, 1022);
    EXPECT_EQ(entry.size, 127u);
    EXPECT_EQ(store_aliased(1022), 1);
}

INSTANTIATE_TEST_SUITE_P(Backing, StoreTest, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? std::string("Ems") : std::string("Conventional"); });

}   // namespace
