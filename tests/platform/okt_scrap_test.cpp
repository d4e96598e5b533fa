/*
 * Exercises two stores in turn: the system clipboard, which takes plain text as bytes, and the
 * scrap, which holds items by four-character type. Text goes in by pointer and length and comes
 * back in a new handle that the reader disposes. The scrap is driven through its change count,
 * which decides whether the items put earlier still count. The clipboard tests clear the text
 * first and last, because it outlives a single test.
 */
#include "platform/okt_scrap.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"

TEST(SystemClipboard, TextRoundTripsAsACopy)
{
    OktSystemClipboardClear();
    EXPECT_FALSE(OktSystemClipboardHasText());
    EXPECT_EQ(OktSystemClipboardGetText(), nullptr);

    // The length is given apart from the text, and the byte 0xE9 has to come back unconverted.
    ASSERT_TRUE(OktSystemClipboardPutText("abc\xE9", 4));
    EXPECT_TRUE(OktSystemClipboardHasText());
    OktHandle first = OktSystemClipboardGetText();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OktGetHandleSize(first), 4);
    EXPECT_EQ(std::memcmp(*first, "abc\xE9", 4), 0);
    (*first)[0] = 'X'; // the caller's copy, not the clipboard
    OktDisposeHandle(first);

    OktHandle second = OktSystemClipboardGetText();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((*second)[0], 'a');
    OktDisposeHandle(second);

    ASSERT_TRUE(OktSystemClipboardPutText("", 0)); // empty text is still text
    EXPECT_TRUE(OktSystemClipboardHasText());
    OktSystemClipboardClear();
    EXPECT_FALSE(OktSystemClipboardHasText());
}

TEST(SystemClipboard, FailedPutKeepsTheOldText)
{
    OktSystemClipboardClear();
    ASSERT_TRUE(OktSystemClipboardPutText("keep", 4));
    // With 16 bytes left above what is live, a text of 1000 bytes cannot be stored, so the put
    // fails for want of memory.
    OktSetMemoryBudget(OktLiveBytes() + 16);
    const bool put = OktSystemClipboardPutText(std::string(1000, 'z').c_str(), 1000);
    // The budget is reset before the checks, since reading the text back needs a handle of its
    // own.
    OktSetMemoryBudget(0);
    EXPECT_FALSE(put);
    OktHandle h = OktSystemClipboardGetText();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OktGetHandleSize(h), 4);
    OktDisposeHandle(h);
    OktSystemClipboardClear();
}

namespace okt_scrap_test {

constexpr uint32_t kPict = OktFourCC("PICT");
constexpr uint32_t kText = OktFourCC("TEXT");

// Without a clipboard callback the scrap keeps what is put, and says that the
// system clipboard did not take it.
TEST(Scrap, KeepsItemsUntilEmptiedOrTheCountMovesOn)
{
    OktScrapForgetItems();
    OktScrapStuff* info = OktInfoScrap();
    const int16_t before = info->change_count;
    ASSERT_EQ(OktZeroScrap(), kOktNoErr);
    EXPECT_EQ(info->change_count, int16_t(before + 1));
    EXPECT_EQ(OktPutScrap(5, kPict, "12345"), kOktNoScrapErr);
    EXPECT_EQ(OktPutScrap(-1, kText, "x"), kOktParamErr);
    int32_t offset = 9;
    // A null handle asks for the length alone; the offset is still written, from 9 to 0.
    EXPECT_EQ(OktGetScrap(nullptr, kPict, &offset), 5);
    EXPECT_EQ(offset, 0);
    OktHandle h = OktNewHandle(1);
    ASSERT_NE(h, nullptr);
    // The one-byte handle is resized to the item's 5 bytes.
    EXPECT_EQ(OktGetScrap(h, kPict, &offset), 5);
    EXPECT_EQ(OktGetHandleSize(h), 5);
    EXPECT_EQ(std::memcmp(*h, "12345", 5), 0);
    EXPECT_EQ(OktGetScrap(h, kText, &offset), kOktNoTypeErr);
    // Another program's change moves the count on: the items are no longer
    // the clipboard's.
    ++info->change_count;
    EXPECT_EQ(OktGetScrap(nullptr, kPict, &offset), kOktNoTypeErr);
    EXPECT_EQ(OktPutScrap(2, kPict, "ab"), kOktNoScrapErr);
    EXPECT_EQ(OktZeroScrap(), kOktNoErr);
    EXPECT_EQ(OktGetScrap(nullptr, kPict, &offset), kOktNoTypeErr) << "emptied";
    EXPECT_EQ(OktLoadScrap(), kOktNoErr);
    EXPECT_EQ(OktUnloadScrap(), kOktNoErr);
    OktDisposeHandle(h);
}

} // namespace okt_scrap_test
