// 'NEWP' 0: the New dialog's remembered values, byte for byte.
#include <vector>

#include <gtest/gtest.h>

#include "shell/new_document_settings.h"
#include "tests/shell/settings_test_support.h"

namespace new_document_settings_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Pins the stored form of the New dialog's settings: a 22-byte big-endian record checked first
// through the encode and decode functions alone, then through load and save on a preferences file.
// One sample value and its expected bytes serve all the tests, so a change to the layout has to
// change both together.
const NewDocumentPrefs kPrefs{640 << 16, 480 << 16, 0x00480000 + 0x8000, 2, 0x00FFEEDD};
// In order: 640 and 480 as 16.16 numbers (0x0280 and 0x01E0 in the upper halves), two words of
// one, 72.5 as 0x00488000, the word 2 and the colour.
const Bytes kStored{0x02, 0x80, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x00,
                    0x01, 0x00, 0x48, 0x80, 0x00, 0x00, 0x02, 0x00, 0xFF, 0xEE, 0xDD};

TEST(NewDocumentPrefsRecord, EncodesTheTableAndReadsItBack)
{
    uint8_t stored[kNewDocumentPrefsSize];
    encode_new_document_prefs(kPrefs, stored);
    EXPECT_EQ(Bytes(stored, stored + kNewDocumentPrefsSize), kStored);
    EXPECT_EQ(decode_new_document_prefs(kStored.data()), kPrefs);
}

TEST(NewDocumentPrefsRecord, TheWordsOfOneAreWrittenButNotRead)
{
    Bytes stored = kStored;
    // Bytes 9 and 11 are the low halves of the two words of one.
    stored[9] = 7;
    stored[11] = 9;
    EXPECT_EQ(decode_new_document_prefs(stored.data()), kPrefs);
}

using NewDocumentPrefsFile = PrefsFileTest;

TEST_F(NewDocumentPrefsFile, IsWrittenAndReadFromThePreferencesFile)
{
    NewDocumentPrefs read;
    EXPECT_FALSE(load_new_document_prefs(&read));
    ASSERT_TRUE(save_new_document_prefs(kPrefs));
    EXPECT_EQ(Stored(kNewDocumentPrefsType, kNewDocumentPrefsId), kStored);
    ASSERT_TRUE(load_new_document_prefs(&read));
    EXPECT_EQ(read, kPrefs);
}

TEST_F(NewDocumentPrefsFile, AResourceOfAnotherSizeIsIgnoredAndReplaced)
{
    // Twenty bytes, two short of the record.
    Add(kNewDocumentPrefsType, kNewDocumentPrefsId, Bytes(20, 0xAB));
    NewDocumentPrefs read;
    EXPECT_FALSE(load_new_document_prefs(&read));
    ASSERT_TRUE(save_new_document_prefs(kPrefs));
    EXPECT_EQ(Stored(kNewDocumentPrefsType, kNewDocumentPrefsId), kStored);
}

} // namespace
} // namespace new_document_settings_test
