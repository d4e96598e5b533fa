// Placing a picture: the first scale, the placement's transform, the placed
// floater as one undo step (flattened, opaque or through the picture's mask),
// and the place token: its bytes, text lines, damaged forms and replay from a
// file confined to the allowed folder.
#include "layers/place_file.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "layers/floater_transform.h"
#include "layers/image_pyramid.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/support/native_document_bytes.h"
#include "toolkit/recorded_paths.h"

namespace {

// Serves as the name generator for a parameterized suite whose cases have a name field. GoogleTest
// needs these names to be unique within the suite and made of letters, digits and underscores, so
// a new case must keep to that.
template <typename Info> std::string case_name(const Info& param_info)
{
    return param_info.param.name;
}

using recorder_test::Bytes;
using recorder_test::hex;

// One row of input and result: the view's size, the picture's size, and the wanted scale as a
// 16.16 fixed-point number, where 0x10000 is full size.
struct ScaleCase {
    const char* name;
    int32_t view_width, view_height, picture_width, picture_height, want;
};
// The wanted values are cut, not rounded. In the last row the height decides: 27000 / 32764 is
// 54006.59 in units of 1/65536, and 54006 is expected. Where nine tenths of the view is larger
// than the picture both ways, the scale stops at 0x10000.
const ScaleCase kScaleCases[] = {
    // min (810 / 4000, 540 / 3000): OktFixRatio (540, 3000), shown as 18.0 %.
    {"LargePictureStartsAt18Percent", 900, 600, 4000, 3000, 11796},
    {"SmallPictureIsNeverEnlarged", 900, 600, 300, 200, 0x10000},
    {"NineTenthsOfTheView", 900, 600, 900, 600, 58982},
    // A far zoomed-out view shows more picture pixels than 16 bits hold.
    {"WideViewsAreWorkedIn32Bits", 40000, 30000, 16000, 16000, 0x10000},
    {"WideViewsShrinkToo", 40000, 30000, 16000, 16382 * 2, 54006},
};

class PlaceInitialScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(PlaceInitialScale, FillsNineTenthsOfTheViewAtMost)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(place_initial_scale(c.view_width, c.view_height, c.picture_width, c.picture_height), c.want);
}

// The prefix makes the suite's full name Cases/PlaceInitialScale, which keeps it apart from the
// plain TEST below that uses the same suite name without a fixture.
INSTANTIATE_TEST_SUITE_P(Cases, PlaceInitialScale, testing::ValuesIn(kScaleCases),
                         case_name<testing::TestParamInfo<ScaleCase>>);

TEST(PlaceInitialScale, EighteenPercentShowsAs18)
{
    // The scale 11796 is 17.9993 percent because of the cut, so the comparison allows 0.05 either
    // way.
    EXPECT_NEAR(place_initial_scale(900, 600, 4000, 3000) / 65536.0 * 100.0, 18.0, 0.05);
}

// The count is one length byte plus the characters, rounded up to even. Ten characters give 11 and
// need a padding zero, while eleven give 12 and need none. An empty path still takes two bytes,
// and 255 is the most a length byte can state.
TEST(PlacePathBytes, CountedPathsFillAnEvenNumberOfBytes)
{
    EXPECT_EQ(place_path_bytes(10), 12); // the length byte, ten characters and a zero
    EXPECT_EQ(place_path_bytes(11), 12);
    EXPECT_EQ(place_path_bytes(0), 2);
    EXPECT_EQ(place_path_bytes(255), 256);
}

// ---- the token

// retain 1, pyramid 0, half size at (10, 20), path "C::A:b.rif" (ten characters).
constexpr const char* kPlaceGolden = "00B3 0000 00000048 0001 0000"
                                     " 00000000 00000000 00008000 00000000 00000000 00008000"
                                     " 00020000 00000000 00000000 00020000 000A0000 00140000"
                                     " 0A 43 3A 3A 41 3A 62 2E 72 69 66 00";
// The same token as text. Each 16.16 word prints as a decimal, so 00008000 is 0.50000 and 000A0000
// is 10.00000. The words follow the order of the stored bytes, so a change to the layout must be
// made in both constants.
constexpr const char* kPlaceText =
    "place \"C::A:b.rif\" retain_mask 1 pyramid 0 source_x  0.00000 source_y  0.00000 forwards_xx  0.50000 "
    "forwards_xy  0.00000\n"
    "place2 forwards_yx  0.00000 forwards_yy  0.50000 backwards_xx  2.00000 backwards_xy  0.00000\n"
    "place3 backwards_yx  0.00000 backwards_yy  2.00000 dest_x 10.00000 dest_y 20.00000\n";

// Builds the transform that the golden token holds. The backwards matrix must be the inverse of
// the forwards one, here 2.0 against 0.5. The offsets are whole pixels moved into the high 16
// bits, so they must fit a signed 16-bit number.
FloaterTransform half_size_at(int32_t x, int32_t y)
{
    FloaterTransform transform{};
    transform.forwards_xx = transform.forwards_yy = 0x8000;
    transform.backwards_xx = transform.backwards_yy = 0x20000;
    transform.dest_x = x << 16;
    transform.dest_y = y << 16;
    return transform;
}

class PlaceToken : public recorder_test::RecordingTest {};

TEST_F(PlaceToken, RecordsThePathWithColonsInAnEvenCountedString)
{
    // The literal is split after the length byte because C is a hexadecimal digit: joined, the
    // escape would read on as \x0AC. Each backslash is recorded as a colon, so C:\A\b.rif becomes
    // C::A:b.rif and keeps its ten characters.
    const uint8_t path[] = "\x0A"
                           "C:\\A\\b.rif";
    record_place(path, half_size_at(10, 20), true, false);
    EXPECT_EQ(recorded_.got, hex(kPlaceGolden));
    // 8 bytes of header, 4 for the two flag words, 48 for the twelve transform words and 12 for
    // the padded path.
    EXPECT_EQ(recorded_.got.size(), 72u);
}

TEST_F(PlaceToken, PrintsThreeLinesAndParsesThemBack)
{
    // Both directions are checked against the same two constants, so printing and parsing cannot
    // drift together without failing here.
    EXPECT_EQ(print_tokens(hex(kPlaceGolden)), kPlaceText);
    EXPECT_EQ(import_text(kPlaceText), hex(kPlaceGolden));
}

// The retain flag is held to 0..1; the pyramid word is kept as written.
TEST_F(PlaceToken, TheParseHoldsRetainButNotThePyramidWord)
{
    std::string text = kPlaceText;
    // The count 23 is the exact length of the text searched for; the rest of the line stays as it
    // was.
    text.replace(text.find("retain_mask 1 pyramid 0"), 23, "retain_mask 5 pyramid 7");
    const Bytes stored = import_text(text);
    ASSERT_EQ(stored.size(), 72u);
    // Words are stored high byte first, so offsets 9 and 11 are the low bytes of the retain and
    // pyramid words. The 5 is held to 1 and the 7 comes through.
    EXPECT_EQ(stored[9], 1);
    EXPECT_EQ(stored[11], 7);
}

TEST_F(PlaceToken, LinesThatCannotHoldTheValuesAreRefused)
{
    const std::string text = kPlaceText;
    // Each pair is a piece of the good text and its damaged form. The first string must occur in
    // kPlaceText exactly, double spaces included, or find gives npos and replace throws.
    const std::pair<const char*, const char*> damage[] = {
        {"dest_x 10.00000", "dest_x 40000"},          // beyond 16.16
        {"source_y  0.00000", "source_y -32769"},     // below it
        {"place2 forwards_yx", "place9 forwards_yx"}, // the wrong second line
        {"backwards_xy  0.00000\n", "\n"},            // a value missing
        {"\"C::A:b.rif\"", "C::A:b.rif"},             // no quotes
    };
    // Every round starts from a fresh copy, so a refusal can be put down to that one change.
    for (const auto& [from, to] : damage) {
        std::string bad = text;
        bad.replace(bad.find(from), std::strlen(from), to);
        EXPECT_TRUE(import_text(bad).empty()) << to;
    }
    EXPECT_TRUE(import_text(text.substr(0, text.find("place3"))).empty()); // the third line missing
}

// Every form whose path does not fill the rest of the token exactly.
TEST_F(PlaceToken, DamagedTokensAreRefused)
{
    // The first " 0A" in the golden text is the path's length byte; the 0A in 000A0000 follows a
    // zero digit, not a space. What is kept is the 60 bytes before the path.
    const std::string fixed = std::string(kPlaceGolden).substr(0, std::string(kPlaceGolden).find(" 0A"));
    // Dropping the 8 header bytes lets each row below state its own size, so that the size agrees
    // with the bytes present and the path or the cut is what is wrong. For example 0x46 is 70: the
    // 60 fixed bytes and ten of path, where ten characters need twelve.
    const std::string body = fixed.substr(std::strlen("00B3 0000 00000048"));
    for (const std::string& stored : {
             "00B3 0000 00000048" + body + " 0C 43 3A 3A 41 3A 62 2E 72 69 66 00", // length past n
             "00B3 0000 00000048" + body + " FF 43 3A 3A 41 3A 62 2E 72 69 66 00",
             "00B3 0000 0000003C" + body,                                    // no path at all
             "00B3 0000 00000040" + body + " 01 41 00 00",                   // one character: n 2, not 4
             "00B3 0000 00000046" + body + " 0A 43 3A 3A 41 3A 62 2E 72 69", // n 10 for ten characters
             std::string("00B3 0000 0000000C 0001 0000"),                    // cut short
         }) {
        EXPECT_EQ(print_tokens(hex(stored.c_str())), "") << stored;
        // A malformed token yields 0 when run. This differs from a well-formed token whose file
        // cannot be placed, for which PlaceReplay expects 1.
        EXPECT_EQ(run(kScriptOpExecute, hex(stored.c_str())), 0) << stored;
    }
}

// ---- placing into a document

class PlaceIntoDocument : public recorder_test::PlayedDocumentTest {
  protected:
    PlaceIntoDocument() : PlayedDocumentTest(0xFFFFFFFFu) {}
    // The document is set up first and the recording target opened after it; TearDown undoes the
    // two in the reverse order. The target writes into recorded_, which the tests read to see what
    // a placement recorded.
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        PlayedDocumentTest::TearDown();
    }

    // A 4 x 6 picture of 0x80112233 (top byte half) named photo.png.
    static DocumentRecord* picture()
    {
        // Height comes before width, so the picture is 6 pixels wide and 4 high. The tests hand it
        // to place_picture_into_document and do not release it themselves.
        DocumentRecord* p = picture_new_default(4, 6, nullptr, 0x80112233u, 0);
        EXPECT_NE(p, nullptr);
        // Copies the length byte and nine characters; the literal's closing zero is left out, as
        // the name is a counted string.
        std::memcpy(p->file_name, "\x09photo.png", 10);
        return p;
    }
    // Reads one pixel in the floater's own coordinates. The row call takes y before x. A failed
    // read fails the test and gives 0, which would otherwise look like opaque black.
    static uint32_t pixel(FloaterRecord* record, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, x, 1, &value));
        return value;
    }
    // The pixel of the placed floater at document point (x, y).
    static uint32_t placed_at(FloaterRecord* placed, int16_t x, int16_t y)
    {
        // Subtracting the floater's origin turns a document point into a point of its colour
        // plane, so a test need not know how far the plane reaches beyond the picture.
        return pixel(placed, int16_t(x - placed->h), int16_t(y - placed->v));
    }
    // The list's previous link leads to its last record, the one in front. The empty check must
    // come first, since an empty list has no floater there to cast; null lets the tests check that
    // nothing was placed.
    FloaterRecord* front() const
    {
        return list_is_empty(&document_->floaters)
                   ? nullptr
                   : static_cast<FloaterRecord*>(document_->floaters.previous);
    }
    // Takes the offsets from half_size_at and sets both matrices to 1.0, so they remain inverses
    // of each other.
    static FloaterTransform identity_at(int32_t x, int32_t y)
    {
        FloaterTransform transform = half_size_at(x, y);
        transform.forwards_xx = transform.forwards_yy = 0x10000;
        transform.backwards_xx = transform.backwards_yy = 0x10000;
        return transform;
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(PlaceIntoDocument, PlacesTheFlattenedPictureOpaqueAsOneUndoStep)
{
    const uint8_t path[] = "\x09photo.png";
    ASSERT_TRUE(place_picture_into_document(identity_at(10, 5), picture(), false, false, path));
    FloaterRecord* placed = front();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(document_->current_floater, placed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(placed->name + 1), placed->name[0]), "photo.png");
    // The order is top, left, bottom, right: 4 rows from 5 and 6 columns from 10.
    EXPECT_EQ(placed->bounds, (OktRect{5, 10, 9, 16}));
    EXPECT_EQ(placed->opacity, 0xFFFF);
    EXPECT_EQ(placed->mask_in_use, 1);
    EXPECT_EQ(document_->current_masking_transparency, 1);
    EXPECT_EQ(document_->current_masking_inverted, 0);
    EXPECT_TRUE(floater_has_pending_transform(placed));
    // The top byte is transparency, 0 for opaque and 0xFF for clear. The picture's own 0x80 there
    // is dropped when no mask is retained.
    EXPECT_EQ(placed_at(placed, 10, 5), 0x00112233u); // opaque: no mask retained
    EXPECT_EQ(placed_at(placed, 15, 8), 0x00112233u);
    EXPECT_EQ(placed_at(placed, 16, 8) >> 24, 0xFFu); // transparent beyond the picture
    // One token, as recorded: the path and the transform given.
    ASSERT_EQ(recorded_.got.size(), 70u); // nine characters: n 10
    EXPECT_EQ(recorded_.got[1], 0xB3);

    // One undo takes away the whole placement. The redo must bring back the very same record, as
    // the pointer comparison shows, not a new one made again from the picture.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(front(), nullptr);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(front(), placed);
}

TEST_F(PlaceIntoDocument, HalfSizeCoversHalfTheRectangle)
{
    const uint8_t path[] = "\x01p";
    ASSERT_TRUE(place_picture_into_document(half_size_at(20, 10), picture(), false, false, path));
    // Height 4 becomes 2 and width 6 becomes 3, measured from the offset at row 10, column 20.
    EXPECT_EQ(front()->bounds, (OktRect{10, 20, 12, 23}));
    // The placed floater alone holds its source: freeing it frees the source.
    ASSERT_NE(front()->transform_source, nullptr);
    EXPECT_EQ(front()->transform_source->use_count, 1);
}

TEST_F(PlaceIntoDocument, RetainedMaskBecomesTheTransparency)
{
    DocumentRecord* p = picture();
    const uint8_t name[] = "\x04mask";
    MaskRecord* mask = add_user_mask(nullptr, p, name);
    ASSERT_NE(mask, nullptr);
    // The end values 0 and 255 are included to show that the mask goes into the top byte unscaled:
    // 255 must give 0xFF112233, with the colour kept even where the pixel is clear.
    const uint8_t values[6] = {0, 10, 20, 30, 40, 255};
    ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, 1, 0, 6, values));
    const uint8_t path[] = "\x01p";
    ASSERT_TRUE(place_picture_into_document(identity_at(0, 0), p, true, false, path));
    FloaterRecord* placed = front();
    ASSERT_NE(placed, nullptr);
    for (int16_t x = 0; x < 6; ++x)
        EXPECT_EQ(placed_at(placed, x, 1), uint32_t(values[x]) << 24 | 0x112233u) << x;
    EXPECT_EQ(placed_at(placed, 3, 0), 0x00112233u); // the mask reads 0 elsewhere
    EXPECT_EQ(recorded_.got[9], 1);                  // retain recorded
}

TEST_F(PlaceIntoDocument, RetainWithoutAMaskPlacesOpaque)
{
    const uint8_t path[] = "\x01p";
    ASSERT_TRUE(place_picture_into_document(identity_at(0, 0), picture(), true, false, path));
    EXPECT_EQ(placed_at(front(), 2, 2), 0x00112233u);
    // The token records the flag that took effect, not the one asked for: retain was passed as
    // true, but the picture has no mask.
    EXPECT_EQ(recorded_.got[9], 0);
}

// The picture's own floaters are composited into what is placed.
TEST_F(PlaceIntoDocument, APictureWithLayersIsPlacedComposited)
{
    DocumentRecord* p = picture();
    FloaterRecord* layer = layer_new_image(2, 2, 0x00AA0000u);
    ASSERT_NE(layer, nullptr);
    layer->bounds = OktRect{0, 0, 2, 2};
    layer->opacity = 0xFFFF;
    // Inserting after the last record puts the layer in front. It covers rows and columns 0 and 1,
    // so (1, 1) must show the layer and (3, 3) the picture beneath it.
    list_insert_after(p->floaters.previous, layer);
    const uint8_t path[] = "\x01p";
    ASSERT_TRUE(place_picture_into_document(identity_at(0, 0), p, false, false, path));
    EXPECT_EQ(placed_at(front(), 1, 1), 0x00AA0000u);
    EXPECT_EQ(placed_at(front(), 3, 3), 0x00112233u);
}

TEST_F(PlaceIntoDocument, PlacingWithAPyramidSamplesItsLevelZero)
{
    const uint8_t path[] = "\x01p";
    ASSERT_TRUE(place_picture_into_document(identity_at(0, 0), picture(), false, true, path));
    FloaterRecord* placed = front();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform_kind, kTransformPyramid);
    ASSERT_NE(placed->transform_pyramid, nullptr);
    // Level 0 is the layer made of the picture, margins and all.
    EXPECT_EQ(placed->transform_pyramid->level_table[0].width, placed->transform_pyramid->levels[0]->width);
    // The picture's last column and last row, which would show a shift between the pyramid's level
    // and the placed pixels.
    EXPECT_EQ(placed_at(placed, 5, 3), 0x00112233u);
    EXPECT_EQ(recorded_.got[11], 1);
}

// A transform whose rectangle leaves 16 bits makes no floater: the
// out-of-memory alert, the picture freed, the document as it was.
TEST_F(PlaceIntoDocument, ARectanglePast16BitsPlacesNothingAndAlerts)
{
    // Emptied here so that the count of one below belongs to this placement alone.
    clear_alert_log();
    FloaterTransform far = identity_at(32000, 0);
    far.forwards_xx = 0x640000; // 100 times: 600 pixels from x 32000
    // The inverse is worked out from the changed scale so that the two matrices still agree:
    // 0x10000 / 0x640000 is 655, about a hundredth.
    far.backwards_xx = OktFixDiv(0x10000, far.forwards_xx);
    const uint8_t path[] = "\x01p";
    EXPECT_FALSE(place_picture_into_document(far, picture(), false, false, path));
    EXPECT_EQ(front(), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
    // A failed placement must record nothing, or a replay would repeat it.
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(PlaceIntoDocument, TheTransformPutsThePicturesCornerAtTheFrameCorner)
{
    FloaterTransform transform{};
    const OktRect frame{-10, -20, 10, 20};
    // The point is given as vertical, then horizontal, and the frame is relative to it. The corner
    // is therefore 50 - 10 and 100 - 20, the window point (40, 80), which is then mapped to
    // document coordinates.
    make_place_transform(&transform, OktPoint{50, 100}, 0x8000, 0x18000, frame);
    const FixedPoint corner = picture_window_point_to_fixed(*document_, OktPoint{40, 80});
    EXPECT_EQ(transform.dest_x, corner.x);
    EXPECT_EQ(transform.dest_y, corner.y);
    EXPECT_EQ(transform.forwards_xx, 0x8000);
    EXPECT_EQ(transform.forwards_yy, 0x18000);
    // The scales are independent: 0.5 across inverts to 2.0, and 1.5 down to about two thirds.
    EXPECT_EQ(transform.backwards_xx, 0x20000);
    EXPECT_EQ(transform.backwards_yy, OktFixDiv(0x10000, 0x18000));
    // The values joined by OR are zero together only if each one is zero, so one check covers all
    // six.
    EXPECT_EQ(transform.source_x | transform.source_y | transform.forwards_xy | transform.forwards_yx |
                  transform.backwards_xy | transform.backwards_yx,
              0);
}

// ---- replay

class PlaceReplay : public PlaceIntoDocument {
  protected:
    // Writes a picture 3 high and 5 wide, two columns of one colour and three of another, then
    // makes its folder the program folder. The global is saved before the first assertion, because
    // TearDown runs and restores it even when SetUp fails.
    void SetUp() override
    {
        PlaceIntoDocument::SetUp();
        saved_folder_ = program_folder;
        ASSERT_TRUE(write_file_bytes(folder_.path() + "/pic.rif", raw_native_document(3, 5, [](int x, int) {
                                         return x < 2 ? 0x00C00000u : 0x0000C000u;
                                     })));
        OktFileReply reply;
        // The file's path is turned into a reply only to get its folder: vRefNum leads to the
        // volume and directory numbers that program_folder holds.
        ASSERT_EQ(OktPathToFileReply((folder_.path() + "/pic.rif").c_str(), &reply), kOktNoErr);
        ASSERT_EQ(OktGetWDInfo(reply.vRefNum, &program_folder.volume, &program_folder.dirID, nullptr),
                  kOktNoErr);
    }
    // program_folder is global, so it must be put back or later tests would look for their files
    // in this test's folder.
    void TearDown() override
    {
        program_folder = saved_folder_;
        PlaceIntoDocument::TearDown();
    }
    // A place token for `path` at (7, 9), full size.
    static Bytes token_for(const std::string& path)
    {
        // The size is left zero here and filled in once the path's length is known.
        Bytes bytes = hex("00B3 0000 00000000 0000 0000"
                          " 00000000 00000000 00010000 00000000 00000000 00010000"
                          " 00010000 00000000 00000000 00010000 00070000 00090000");
        // One byte holds the length, so a path may have at most 255 characters.
        bytes.push_back(uint8_t(path.size()));
        bytes.insert(bytes.end(), path.begin(), path.end());
        if (bytes.size() % 2 != 0)
            bytes.push_back(0);
        // The size is a 32-bit word at bytes 4 to 7, high byte first; the upper two stay zero. For
        // pic.rif it is 60 + 8 = 68, or 0x44, with no padding needed.
        bytes[6] = uint8_t(bytes.size() >> 8);
        bytes[7] = uint8_t(bytes.size());
        return bytes;
    }

    TempFolder folder_;
    ProgramFolder saved_folder_;
};

TEST_F(PlaceReplay, PlacesTheFileOfAConfinedPathAndRecordsItOnce)
{
    const Bytes token = token_for("pic.rif");
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    FloaterRecord* placed = front();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->bounds, (OktRect{9, 7, 12, 12}));
    // Document x 8 is picture column 1, in the first colour; x 11 on the next line is column 4, in
    // the second. The placement starts at x 7, y 9.
    EXPECT_EQ(placed_at(placed, 8, 10), 0x00C00000u);
    EXPECT_EQ(placed_at(placed, 11, 11), 0x0000C000u);
    // Equality with the whole token shows that the replay records once, and that the path is
    // recorded as it was given, not as the full path it resolves to.
    EXPECT_EQ(recorded_.got, token);
}

TEST_F(PlaceReplay, PathsOutsideTheFolderOrMissingFilesPlaceNothing)
{
    for (const std::string& path : {std::string("C::pic.rif"), std::string(":etc:passwd"),
                                    folder_.path() + "/../x.rif", std::string("missing.rif")}) {
        // The tokens are well formed, so running them still gives 1. The result therefore does not
        // tell whether a picture was placed; the empty floater list and the empty recording do.
        EXPECT_EQ(run(kScriptOpExecute, token_for(path)), 1) << path;
        EXPECT_EQ(front(), nullptr) << path;
    }
    EXPECT_TRUE(recorded_.got.empty());
}

} // namespace
