// The palette options record: its 10 stored bytes, which 'PSTS' resource
// is read, and how saving replaces it without losing it on a failure.
#include "shell/prefs_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shell/settings_test_support.h"

namespace {

// A negative value and one with two different bytes are among the five, so a lost sign or swapped
// bytes would show.
const PrefsOptions kChosen{{0, 1, -2, 0x1234, 1}};
// Two bytes for each value, high byte first: -2 is FF FE and 0x1234 is 12 34.
const std::vector<uint8_t> kChosenBytes = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34, 0x00, 0x01};

TEST(PrefsOptionsRecord, TenBigEndianBytes)
{
    uint8_t bytes[kPrefsOptionsBytes];
    encode_prefs_options(kChosen, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kPrefsOptionsBytes), kChosenBytes);
    PrefsOptions back;
    ASSERT_TRUE(decode_prefs_options(kChosenBytes, &back));
    EXPECT_EQ(back, kChosen);
}

// Nine bytes are one too few and are refused, as is an empty record. Of eleven, the first ten are
// read and the trailing 0x77 is ignored.
TEST(PrefsOptionsRecord, ShortDataIsRefusedAndLongerIsReadFromItsStart)
{
    PrefsOptions out = kChosen;
    const std::vector<uint8_t> nine(kChosenBytes.begin(), kChosenBytes.end() - 1);
    EXPECT_FALSE(decode_prefs_options(nine, &out));
    EXPECT_FALSE(decode_prefs_options({}, &out));
    EXPECT_EQ(out, kChosen) << "a refused record leaves the output alone";
    std::vector<uint8_t> longer(10, 0);
    longer.push_back(0x77);
    ASSERT_TRUE(decode_prefs_options(longer, &out));
    EXPECT_EQ(out, PrefsOptions({0, 0, 0, 0, 0}));
}

class PrefsOptionsFile : public PrefsFileTest {
  protected:
    // Copies of a resource's id, name and data, which stay valid after the resource is released.
    struct Held {
        int16_t id;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // Lists the options resources after reopening the file. Making it the current file matters
    // because the calls with a 1 in their names look in the current file only. Indexes start at 1.
    std::vector<Held> held()
    {
        Reopen();
        OktUseResFile(prefs_file_refnum);
        std::vector<Held> out;
        for (int16_t i = 1; i <= OktCount1Resources(kPrefsOptionsType); ++i) {
            OktHandle h = OktGet1IndResource(kPrefsOptionsType, i);
            if (h == nullptr)
                break;
            Held one;
            uint8_t name[256] = {};
            OktGetResInfo(h, &one.id, nullptr, name);
            // The name is a Pascal string with its length in the first byte: 4, then the letters
            // of "PSTS".
            one.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
            const auto* data = reinterpret_cast<const uint8_t*>(*h);
            // The data must be copied before the release below, which ends the handle's life.
            one.bytes.assign(data, data + OktSizeResource(h));
            OktReleaseResource(h);
            out.push_back(one);
        }
        return out;
    }
};

// The record starts as kChosen, so the defaults must really be written over it. Four bytes are
// fewer than the ten needed and give the defaults again.
TEST_F(PrefsOptionsFile, WithoutOneTheDefaultsAreOneOneOneZeroZero)
{
    PrefsOptions options = kChosen;
    prefs_load_psts(&options);
    EXPECT_EQ(options, PrefsOptions({1, 1, 1, 0, 0}));
    Add(kPrefsOptionsType, 300, {0, 5, 0, 5}); // too short to hold the five
    prefs_load_psts(&options);
    EXPECT_EQ(options, PrefsOptions({1, 1, 1, 0, 0}));
}

TEST_F(PrefsOptionsFile, TheFirstIsReadWhateverItsId)
{
    Add(kPrefsOptionsType, 4711, kChosenBytes);
    PrefsOptions options;
    prefs_load_psts(&options);
    EXPECT_EQ(options, kChosen);
}

// Two old records must become one, with a new id in place of 4711.
TEST_F(PrefsOptionsFile, SavingReplacesEveryOldOneWithOneNamedPSTS)
{
    Add(kPrefsOptionsType, 4711, std::vector<uint8_t>(10, 0));
    Add(kPrefsOptionsType, 4712, std::vector<uint8_t>(10, 0x11));
    ASSERT_TRUE(prefs_save_psts(&kChosen));
    const std::vector<Held> now = held();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].name, "PSTS");
    EXPECT_EQ(now[0].bytes, kChosenBytes);
    EXPECT_NE(now[0].id, 4711);
    PrefsOptions back;
    prefs_load_psts(&back);
    EXPECT_EQ(back, kChosen);
}

TEST_F(PrefsOptionsFile, AFailedSaveKeepsTheOldOptions)
{
    Add(kPrefsOptionsType, 4711, kChosenBytes);
    // Reopens the file read-only under the same global number, so the save has a file to work on
    // but can't write to it.
    OktCloseResFile(prefs_file_refnum);
    prefs_file_refnum = OktFSpOpenResFile(&spec_, kOktResReadOnly);
    // Stops here if the reopening failed; the save would otherwise fail for the wrong reason.
    ASSERT_GT(prefs_file_refnum, 0);
    const PrefsOptions other{{0, 0, 0, 1, 1}};
    EXPECT_FALSE(prefs_save_psts(&other));
    const std::vector<Held> now = held();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, 4711);
    EXPECT_EQ(now[0].bytes, kChosenBytes);
}

} // namespace
