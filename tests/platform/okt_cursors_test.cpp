/*
 * Runs the cursor calls against a headless backend and reads back which cursor is shown and
 * whether it is hidden. Cursor records come from resource files: the layer's own file, opened
 * before a test, and files a test builds from raw bytes and opens above it. The current cursor,
 * the hide level and the kept arrow live in the layer rather than in the fixture, so they carry
 * from one test to the next unless reset. Where pixels matter, a recording backend takes the
 * headless one's place.
 */
#include "platform/okt_cursors.h"

#include "platform/backend/headless_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/null_backend.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

namespace {

// The cursor state belongs to the layer for the whole run, so every test
// starts on a fresh headless backend and leaves the arrow shown.
class Cursors : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A null backend leaves a headless one current; the next check holds that, as screen()
        // dereferences it.
        OktSetBackend(nullptr);
        ASSERT_NE(OktCurrentHeadlessBackend(), nullptr);
        layerFile_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        ASSERT_GT(layerFile_, 0) << "error " << OktResError();
    }
    void TearDown() override
    {
        close_open_resource_files();
        OktInitCursor();
    }

    const OktHeadlessBackend& screen() const { return *OktCurrentHeadlessBackend(); }

    // Opens a resource file of the given 'CURS' resources on top of the chain.
    void open_cursors(const std::vector<std::pair<int16_t, std::vector<uint8_t>>>& cursors)
    {
        // The bytes go through the serialiser and a real file, so lookups meet them as they would
        // a program's resources. A failed ASSERT here returns from the helper alone, and the
        // calling test runs on.
        OktResFileModel model;
        for (const auto& [id, bytes] : cursors) {
            OktResItem item;
            item.type = OktFourCC("CURS");
            item.id = id;
            item.data = bytes;
            model.items.push_back(item);
        }
        std::vector<uint8_t> file;
        ASSERT_EQ(OktSerializeResFile(model, file), OktResFileStatus::Ok);
        Put("cursors.rsrc", std::string(file.begin(), file.end()));
        ASSERT_GT(OktOpenResFile(Path("cursors.rsrc").c_str(), kOktResReadOnly), 0);
    }

    int16_t layerFile_ = 0;
};

// A backend that keeps the last cursor record it was given.
class CursorRecordingBackend final : public NullBackend {
  public:
    CursorRecordingBackend() : NullBackend("recording") {}
    void set_cursor(const OktCursor* cursor, int16_t) override
    {
        if (cursor)
            shown_ = *cursor;
    }

    static const OktCursor& shown() { return shown_; }

  private:
    // Static because the layer takes ownership of the backend object; the test reads the record
    // without a pointer to it.
    static inline OktCursor shown_;
};

// Bit 15 is the leftmost pixel: for column 1 the shift is 14, so a row of 0x4000 is black there.
// Both v and h must lie in 0 to 15.
bool black(const OktCursor& c, int v, int h)
{
    return (c.data[v] >> (15 - h)) & 1;
}

TEST_F(Cursors, TheLayerFileHoldsItsCursorsWithHotSpotsOnBlackPixels)
{
    for (int16_t id : {kOktArrowCursor, kOktIBeamCursor, kOktCrossCursor, kOktPlusCursor, kOktWatchCursor}) {
        SCOPED_TRACE(id);
        const OktCursor* c = OktGetCursor(id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, id);
        // An ASSERT, since black() would index and shift out of range with a bad hot spot.
        ASSERT_TRUE(c->hotSpot.v >= 0 && c->hotSpot.v < 16 && c->hotSpot.h >= 0 && c->hotSpot.h < 16);
        EXPECT_TRUE(black(*c, c->hotSpot.v, c->hotSpot.h));
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(c->data[row] & ~c->mask[row], 0) << "a black pixel outside the mask in row " << row;
    }
    // The arrow's tip is its hot spot, one pixel in from the corner.
    EXPECT_EQ(OktGetCursor(kOktArrowCursor)->hotSpot, (OktPoint{1, 1}));
    EXPECT_EQ(OktGetCursor(3201), nullptr) << "the program's own cursors are not the layer's";
}

TEST_F(Cursors, RecordsAreDecodedFromBigEndianAndKeptOnePerId)
{
    // 68 zero bytes: 32 of data, 32 of mask, then v and h as words. Mask row 15 therefore starts
    // at 32 + 15 * 2 = 62.
    std::vector<uint8_t> bytes(kOktCursorResourceSize);
    bytes[0] = 0x80, bytes[1] = 0x01;   // data row 0
    bytes[62] = 0xFF, bytes[63] = 0xFE; // mask row 15
    bytes[65] = 3, bytes[67] = 12;      // hot spot v 3, h 12
    open_cursors({{300, bytes}, {301, std::vector<uint8_t>(kOktCursorResourceSize - 1, 0xFF)}});

    const OktCursor* c = OktGetCursor(300);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data[0], 0x8001);
    EXPECT_EQ(c->data[1], 0);
    EXPECT_EQ(c->mask[15], 0xFFFE);
    EXPECT_EQ(c->hotSpot, (OktPoint{3, 12}));
    EXPECT_EQ(c->id, 300);
    // A second lookup gives the same record, not a freshly decoded one.
    EXPECT_EQ(OktGetCursor(300), c);
    EXPECT_EQ(OktGetCursor(301), nullptr) << "67 bytes cannot hold a cursor";
    EXPECT_EQ(OktGetCursor(302), nullptr);
}

TEST_F(Cursors, TheBackendShowsTheCursorSetAndItsIdSurvivesACopy)
{
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    EXPECT_EQ(screen().cursor_id(), kOktWatchCursor);
    EXPECT_FALSE(screen().cursor_hidden());

    OktCursor copy = *OktGetCursor(kOktCrossCursor);
    OktSetCursor(&copy);
    copy.id = 99; // the layer keeps its own copy
    EXPECT_EQ(screen().cursor_id(), kOktCrossCursor);

    OktCursor made;
    OktSetCursor(&made);
    EXPECT_EQ(screen().cursor_id(), 0);
}

TEST_F(Cursors, HidingNestsAndShowingStopsAtZero)
{
    // The level goes 0, -1, -2, -1 here, and the cursor stays hidden until it is back at 0.
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    OktHideCursor();
    OktHideCursor();
    OktShowCursor();
    EXPECT_TRUE(screen().cursor_hidden()) << "two hides need two shows";
    OktSetCursor(OktGetCursor(kOktCrossCursor));
    EXPECT_TRUE(screen().cursor_hidden()) << "setting a cursor does not show it";
    OktShowCursor();
    EXPECT_FALSE(screen().cursor_hidden());
    EXPECT_EQ(screen().cursor_id(), kOktCrossCursor) << "the cursor set while hidden";

    OktShowCursor();
    OktShowCursor();
    OktHideCursor();
    EXPECT_TRUE(screen().cursor_hidden()) << "extra shows do not raise the level above 0";
    OktShowCursor();
}

TEST_F(Cursors, InitCursorShowsTheArrowKeptFromTheLayerFile)
{
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    OktHideCursor();
    OktHideCursor();
    OktInitCursor();
    EXPECT_FALSE(screen().cursor_hidden()) << "the arrow is shown whatever the level";
    EXPECT_EQ(screen().cursor_id(), kOktArrowCursor);
    OktHideCursor();
    EXPECT_TRUE(screen().cursor_hidden()) << "the level is back at 0, so one hide hides";

    // Once read, the arrow no longer needs the file: a resource file on top
    // with a blank 'CURS' 0 of its own does not replace it either.
    const OktCursor arrow = *OktGetCursor(kOktArrowCursor);
    EXPECT_EQ(arrow.data[1], 0x4000) << "the tip";
    // With the layer's file closed, the copy kept by an earlier OktInitCursor is the one source of
    // the arrow left.
    OktCloseResFile(layerFile_);
    open_cursors({{kOktArrowCursor, std::vector<uint8_t>(kOktCursorResourceSize, 0)}});
    EXPECT_EQ(OktGetCursor(kOktArrowCursor)->data[1], 0) << "the file on top answers OktGetCursor";
    // Both arrows carry the same id, so the rows have to be compared; the recording backend keeps
    // them.
    OktSetBackend(std::make_unique<CursorRecordingBackend>());
    OktInitCursor();
    EXPECT_EQ(CursorRecordingBackend::shown().id, kOktArrowCursor);
    EXPECT_TRUE(
        std::equal(std::begin(arrow.data), std::end(arrow.data), CursorRecordingBackend::shown().data));
    EXPECT_TRUE(
        std::equal(std::begin(arrow.mask), std::end(arrow.mask), CursorRecordingBackend::shown().mask));
    OktSetBackend(nullptr);
}

} // namespace
