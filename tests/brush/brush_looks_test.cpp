// Brush looks: the capture's samples and preview picture, the look library,
// the look selector's cells and playing a look back, on the headless
// backend with the program's resources in the chain.
#include "brush/brush_looks.h"

#include "brush/brush_looks_internal.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "script/palette_commands.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "tests/brush/headless_resources_fixture.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/silent_alerts.h"

namespace {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kPictType = 0x50494354;    // 'PICT'
constexpr uint32_t kSessionType = 0x424C4B53; // 'BLKS'
constexpr int16_t kOpacityParam = 2;          // token 5's aux: the opacity slider
// Rows times columns, 64 * 65 = 4160 pixels. Captures are stored row by row, so row i, column j is
// at i * 65 + j.
constexpr size_t kCapturePixels = size_t(kLookCaptureRows) * kLookCaptureColumns;

// A picture with every pixel (x, y) painted `colour(x, y)`.
class PaintedPicture {
  public:
    template <class F>
    PaintedPicture(int16_t height, int16_t width, F colour)
        : picture_(picture_new_default(height, width, nullptr, 0, 0))
    {
        // A failed allocation skips the painting and leaves get() null, which the tests assert on
        // before they use the picture.
        for (int16_t y = 0; picture_ != nullptr && y < height; ++y)
            for (int16_t x = 0; x < width; ++x)
                layer_put_color_pixel(picture_, x, y, colour(x, y));
    }
    ~PaintedPicture() { picture_release(picture_); }
    // The destructor releases the picture, so a copy would release it a second time.
    PaintedPicture(const PaintedPicture&) = delete;
    PaintedPicture& operator=(const PaintedPicture&) = delete;

    DocumentRecord* get() const { return picture_; }

  private:
    DocumentRecord* picture_;
};

// Pixel (x, y) is 0x00YYXX (low bytes of each): a sample names where it was taken.
uint32_t coordinate_colour(int32_t x, int32_t y)
{
    // The top byte stays zero. Coordinates are unique only below 256, which holds for the 200 by
    // 220 picture LookSampling paints.
    return uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF);
}

struct SamplingCase {
    const char* name;
    OktRect area; // top, left, bottom, right
    int32_t step; // rows and columns between samples
};
// Each area is 65 * step wide and 64 * step high, so the samples fall on whole pixels: 195 = 65 *
// 3 and 192 = 64 * 3. By the step / 3 rule given for the footprint test below, even step 3 has a
// footprint of one pixel, under 1.5, so a sample is a single pixel and not a mean.
const SamplingCase kSamplingCases[] = {
    // 130 x 128: every second row and column from the top-left corner.
    {"every_second_pixel_of_130_by_128", {10, 20, 138, 150}, 2},
    {"every_pixel_of_65_by_64", {3, 4, 67, 69}, 1},
    {"every_third_pixel_of_195_by_192", {0, 0, 192, 195}, 3},
};

class LookSampling : public TileStoreTest, public testing::WithParamInterface<SamplingCase> {};

TEST_P(LookSampling, TakesThePixelsAtTheStepsFromTheTopLeftCorner)
{
    const SamplingCase& c = GetParam();
    // 200 rows by 220 columns contain all the areas, the farthest edges being row 192 and column
    // 195.
    PaintedPicture picture(200, 220, coordinate_colour);
    ASSERT_NE(picture.get(), nullptr);
    // The fill has a non-zero top byte, which coordinate_colour() never produces, so a sample left
    // unwritten cannot pass for a right one.
    Pixels samples(kCapturePixels, 0xDEADBEEF);
    sample_look_capture(picture.get(), c.area, samples.data());
    // In the first case row 1, column 2 is picture pixel x = 20 + 2 * 2 = 24, y = 10 + 1 * 2 = 12,
    // which gives 0x000C18.
    for (int32_t i = 0; i < kLookCaptureRows; ++i)
        for (int32_t j = 0; j < kLookCaptureColumns; ++j)
            ASSERT_EQ(samples[size_t(i * kLookCaptureColumns + j)],
                      coordinate_colour(c.area.left + j * c.step, c.area.top + i * c.step))
                << c.name << " row " << i << " column " << j;
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ, so
// a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Areas, LookSampling, testing::ValuesIn(kSamplingCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A row step of 5 makes a footprint of 5/3 pixel, past 1.5: each sample is
// the mean of the point and its four neighbours one pixel away, (sum + 3) / 5.
class LookSamplingFootprint : public TileStoreTest {};

TEST_F(LookSamplingFootprint, AWideStepAveragesFiveTaps)
{
    // The first sample's own point, its right neighbour and the one above it. Each must carry the
    // same weight, so each alone gives the same grey.
    const struct {
        int16_t x, y;
    } kWhiteAt[] = {{10, 10}, {11, 10}, {10, 9}};
    for (const auto& white : kWhiteAt) {
        PaintedPicture picture(
            340, 340, [&](int16_t x, int16_t y) { return x == white.x && y == white.y ? 0x00FFFFFFu : 0u; });
        ASSERT_NE(picture.get(), nullptr);
        Pixels samples(kCapturePixels);
        // The area is 325 wide and 320 high: 325 / 65 = 5 and 320 / 64 = 5. Starting at 10, and
        // ending short of the picture's 340, keeps the neighbours of the outermost samples inside
        // the picture.
        sample_look_capture(picture.get(), OktRect{10, 10, 330, 335}, samples.data());
        EXPECT_EQ(samples[0], 0x00333333u) << white.x << ", " << white.y; // (255 + 3) / 5 = 51
        // The second sample is centred on x = 15 and reaches only from 14 to 16, so none of the
        // white points touches it.
        EXPECT_EQ(samples[1], 0u);
    }
}

Pixels pattern_pixels()
{
    Pixels pixels(kCapturePixels);
    // Multiplying by an odd number and keeping the low 24 bits maps different indices to different
    // colours, so all 4160 pixels differ and a swapped, shifted or repeated pixel shows up in a
    // comparison.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    return pixels;
}

Pixels map_pixels(PixelMapHandle map)
{
    OktRect bounds{};
    pixmap_get_bounds(map, &bounds);
    // The pixels are read as 32-bit values straight after the header, with rows following each
    // other without padding; a map with another depth or row length would be misread.
    const auto* p = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
    // The result is a copy, so it stays valid after the map is disposed.
    return Pixels(p, p + size_t(bounds.bottom - bounds.top) * size_t(bounds.right - bounds.left));
}

TEST(LookPicture, PlaysBackAsTheCapturedPixelsAtItsOwnSize)
{
    const Pixels pixels = pattern_pixels();
    OktPicHandle picture = look_capture_to_picture(pixels.data());
    ASSERT_NE(picture, nullptr);
    int16_t height = 0, width = 0;
    ASSERT_TRUE(look_picture_frame_size(picture, &height, &width));
    EXPECT_EQ(height, 64);
    EXPECT_EQ(width, 65);
    // The size word holds the picture's length.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
    // The word is big-endian and two bytes long, so it is compared with the low 16 bits of the
    // handle's size.
    EXPECT_EQ(bytes[0] << 8 | bytes[1], OktGetHandleSize(picture) & 0xFFFF);
    PixelMapHandle drawn = draw_look_picture(picture);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(map_pixels(drawn), pixels);
    OktDisposeHandle(drawn);
    OktDisposeHandle(picture);
}

TEST(LookPicture, TheCellIsThePictureAt30By30)
{
    // Left half red, right half blue (columns 0..31 and 33..64; 32 grey).
    Pixels pixels(kCapturePixels);
    // The 32 red, 1 grey and 32 blue columns make up the 65, with the grey one exactly in the
    // middle.
    for (int32_t i = 0; i < kLookCaptureRows; ++i)
        for (int32_t j = 0; j < kLookCaptureColumns; ++j)
            pixels[size_t(i * kLookCaptureColumns + j)] = j < 32 ? 0xFF0000 : j > 32 ? 0x0000FF : 0x808080;
    OktPicHandle picture = look_capture_to_picture(pixels.data());
    ASSERT_NE(picture, nullptr);
    PixelMapHandle cell = make_look_preview_picture(picture);
    ASSERT_NE(cell, nullptr);
    OktRect bounds{};
    pixmap_get_bounds(cell, &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 30, 30}));
    const Pixels out = map_pixels(cell);
    // Each cell column stands for about 65 / 30 = 2.17 capture columns. Only the outermost ones
    // are checked: they lie far from the colour change, so they must be pure red and pure blue
    // however the middle is blended.
    for (int32_t y = 0; y < 30; ++y) {
        EXPECT_EQ(out[size_t(y * 30)], 0xFF0000u) << y;
        EXPECT_EQ(out[size_t(y * 30 + 29)], 0x0000FFu) << y;
    }
    OktDisposeHandle(cell);
    OktDisposeHandle(picture);
}

// A picture of `bytes` as a handle.
OktPicHandle picture_of(const std::vector<uint8_t>& bytes)
{
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::vector<uint8_t> head_with_frame(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    // The size word says 10, which is the whole head: two bytes for itself and four coordinates of
    // two bytes each.
    std::vector<uint8_t> b = {0, 10};
    for (int16_t v : {top, left, bottom, right}) {
        // Big-endian, high byte first. Going through uint16_t keeps the shift on the raw bits for
        // negative values: -1000 is 0xFC18 and is stored as FC 18.
        b.push_back(uint8_t(uint16_t(v) >> 8));
        b.push_back(uint8_t(v));
    }
    return b;
}

TEST(LookPicture, ADamagedFrameMakesNoCell)
{
    // Each row fails for a reason of its own: nine bytes where the head needs ten, no height, a
    // bottom above its top, 1025 columns, and 30 - (-1000) = 1030 rows. In the last one no single
    // coordinate is past 1024, so the limit has to be applied to the difference.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } kDamaged[] = {
        {"shorter_than_its_head", {0, 10, 0, 0, 0, 0, 0, 64, 0}},
        {"empty_frame", head_with_frame(5, 5, 5, 70)},
        {"inverted_frame", head_with_frame(64, 0, 0, 65)},
        {"wider_than_1024", head_with_frame(0, 0, 64, 1025)},
        {"higher_than_1024", head_with_frame(-1000, 0, 30, 65)},
    };
    for (const auto& c : kDamaged) {
        OktPicHandle picture = picture_of(c.bytes);
        EXPECT_EQ(make_look_preview_picture(picture), nullptr) << c.name;
        OktDisposeHandle(picture);
    }
    EXPECT_EQ(make_look_preview_picture(nullptr), nullptr);
}

// Pixel data cut short is drawn as far as it goes: the cell is made from
// what was drawn, the rest the white the map starts as.
TEST(LookPicture, ACutPictureStillGivesACell)
{
    // The pixels are black so that any that did get drawn would show against the white expected
    // below.
    const Pixels pixels(kCapturePixels, 0x000000);
    OktPicHandle picture = look_capture_to_picture(pixels.data());
    ASSERT_NE(picture, nullptr);
    OktSetHandleSize(picture, 200);
    PixelMapHandle cell = make_look_preview_picture(picture);
    ASSERT_NE(cell, nullptr);
    // The cut comes so early that no black reaches the cell: all 30 * 30 = 900 pixels are white.
    EXPECT_EQ(map_pixels(cell), Pixels(900, 0x00FFFFFF));
    OktDisposeHandle(cell);
    OktDisposeHandle(picture);
}

// The program's resources in the chain, a preferences file of the test's
// own as the look library, and library files in the test's folder.
class LookLibrary : public HeadlessResourcesTest {
  protected:
    void SetUp() override
    {
        HeadlessResourcesTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        saved_app_res_file_ = app_res_file;
        app_res_file = OktCurResFile();
        saved_prefs_ = general_prefs();
        const std::string swap = root_ + "/";
        // The folder is a counted string: a length byte, then the characters with no terminator.
        general_prefs().swap_folder[0] = uint8_t(swap.size());
        std::memcpy(general_prefs().swap_folder + 1, swap.data(), swap.size());
        ASSERT_TRUE(init_tile_cache());
        ASSERT_TRUE(script_init_handlers());
        // The library is opened from this global, so the file must exist and be open before
        // open_brush_look_library_from_prefs() runs.
        prefs_file_refnum = make_library("Prefs");
        ASSERT_GT(prefs_file_refnum, 0);
        ASSERT_TRUE(open_brush_look_library_from_prefs());
        // Whatever the opens above left current, each test starts with the program's own resource
        // file as the current one.
        OktUseResFile(app_res_file);
        // Alerts from the set-up are dropped so that logged() reports only what the test itself
        // caused.
        clear_alert_log();
    }
    // The globals SetUp() changed are put back here, since later tests in the same process share
    // them.
    void TearDown() override
    {
        delete_look_selector();
        set_front_document(nullptr, nullptr);
        session_list_reset();
        session_library_files() = {};
        prefs_file_refnum = -1;
        app_res_file = saved_app_res_file_;
        // The cache is closed while the preferences still name the swap folder it was started
        // with; they are restored on the next line.
        close_tile_cache();
        general_prefs() = saved_prefs_;
        OktSetPort(nullptr);
        clear_alert_log();
        HeadlessResourcesTest::TearDown();
    }

    // An empty resource file `name` in the folder, open read-write.
    int16_t make_library(const std::string& name)
    {
        create_library(name);
        return OktHOpenResFile(volume_, dir_, Counted(name), kOktPermReadWrite);
    }
    void create_library(const std::string& name)
    {
        std::vector<uint8_t> empty;
        // An empty model serialises to a well-formed file without resources. ASSERT needs a
        // function returning void, so a failure here ends only this helper and make_library()
        // still goes on to its open.
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(root_ + "/" + name, empty));
    }
    // Adds a picture resource to `file` under (id, name).
    static void add_picture(int16_t file, OktPicHandle picture, int16_t id, const std::string& name)
    {
        const int16_t saved = OktCurResFile();
        // OktAddResource() adds to the current resource file, so `file` is made current for the
        // call and the earlier one is put back at the end.
        OktUseResFile(file);
        // The handle becomes the resource itself, so the callers do not dispose it afterwards.
        OktAddResource(picture, kPictType, id, Counted(name));
        ASSERT_EQ(OktResError(), 0);
        OktWriteResource(picture);
        OktUpdateResFile(file);
        OktUseResFile(saved);
    }
    static void add_look_preview(int16_t file, uint32_t colour, int16_t id, const std::string& name)
    {
        const Pixels pixels(kCapturePixels, colour);
        add_picture(file, look_capture_to_picture(pixels.data()), id, name);
    }
    // A look session named `name` that sets the opacity to `opacity`; its id.
    static int16_t add_look_session(const std::string& name, int32_t opacity)
    {
        // The session is written to the library file in use, so the library must already be open.
        // The opacity is in 65536ths: 0xC000 is 49152 / 65536 = 0.75.
        Session* s = session_create(kSessionResourceChunks, 2);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(session_put_param32(s, kOpacityParam, opacity));
        session_flush(s);
        // The id is read before session_free(), as the record is gone after it.
        const int16_t id = s->first_chunk_id;
        session_free(s);
        const int16_t saved = OktCurResFile();
        OktUseResFile(get_look_library_file());
        // The session is created without the look's name. A look is played by finding the session
        // with the same name as its picture, so the name is set on the resource afterwards.
        OktSetResInfo(OktGet1Resource(kSessionType, id), id, Counted(name));
        OktUpdateResFile(get_look_library_file());
        OktUseResFile(saved);
        return id;
    }
    static int16_t count_named(int16_t file, uint32_t type, const std::string& name)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        int16_t n = 0;
        // Resource indexes start at 1. The calls with a 1 in their names see only the current
        // file, so resources of the same type elsewhere in the chain are not counted.
        for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
            // Room for the length byte and the longest counted string, 255 characters.
            uint8_t found[256] = {};
            OktGetResInfo(OktGet1IndResource(type, i), nullptr, nullptr, found);
            n += std::string(reinterpret_cast<char*>(found + 1), found[0]) == name ? 1 : 0;
        }
        OktUseResFile(saved);
        return n;
    }
    static bool logged(int16_t message)
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.index == message)
                return true;
        return false;
    }
    static std::string name_of(const uint8_t* counted)
    {
        return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
    }

    int16_t saved_app_res_file_ = 0;
    GeneralPrefs saved_prefs_{};
};

TEST_F(LookLibrary, ThePreferencesFileIsTheLibraryTheSessionsUse)
{
    EXPECT_EQ(get_look_library_file(), prefs_file_refnum);
    EXPECT_EQ(session_library_files().brush_look_library, prefs_file_refnum);
    // An empty name with volume and folder 0 is how the preferences file is told apart from a
    // library the user opened.
    EXPECT_EQ(get_look_library_name()[0], 0);
    EXPECT_EQ(get_look_library_volume(), 0);
    EXPECT_EQ(get_look_library_folder(), 0);
}

TEST_F(LookLibrary, OpeningReplacesTheLibraryAndClosesTheOneBefore)
{
    create_library("One.blk");
    create_library("Two.blk");
    const int16_t current = OktCurResFile();
    ASSERT_TRUE(open_look_library(volume_, dir_, Counted("One.blk")));
    const int16_t one = get_look_library_file();
    EXPECT_NE(one, prefs_file_refnum);
    EXPECT_EQ(session_library_files().brush_look_library, one);
    EXPECT_EQ(name_of(get_look_library_name()), "One.blk");
    EXPECT_EQ(get_look_library_volume(), volume_);
    EXPECT_EQ(get_look_library_folder(), dir_);
    EXPECT_EQ(OktCurResFile(), current) << "the current resource file comes back";

    ASSERT_TRUE(open_look_library(volume_, dir_, Counted("Two.blk")));
    // If the second file had been given the first one's number, selecting that number below would
    // succeed and say nothing about whether the first was closed.
    EXPECT_NE(get_look_library_file(), one);
    OktUseResFile(one);
    EXPECT_NE(OktResError(), 0) << "the first library was closed";
    // The preferences file is never closed as a library.
    OktUseResFile(prefs_file_refnum);
    EXPECT_EQ(OktResError(), 0);
}

TEST_F(LookLibrary, AReadOnlyFileOpensReadOnly)
{
    create_library("Locked.blk");
    ASSERT_EQ(chmod((root_ + "/Locked.blk").c_str(), 0444), 0);
    // Where the mode is ignored, a read-write open would succeed and the read-only path would not
    // be exercised.
    if (access((root_ + "/Locked.blk").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore the file's mode";
    EXPECT_TRUE(open_look_library(volume_, dir_, Counted("Locked.blk")));
    EXPECT_EQ(name_of(get_look_library_name()), "Locked.blk");
}

TEST_F(LookLibrary, AFileThatWillNotOpenLeavesTheLibraryAndSays117)
{
    create_library("One.blk");
    ASSERT_TRUE(open_look_library(volume_, dir_, Counted("One.blk")));
    // A library other than the preferences file is open first, so that keeping it can be told from
    // falling back to the preferences.
    const int16_t one = get_look_library_file();
    EXPECT_FALSE(open_look_library(volume_, dir_, Counted("Missing.blk")));
    EXPECT_TRUE(logged(117));
    EXPECT_EQ(get_look_library_file(), one);
    EXPECT_EQ(name_of(get_look_library_name()), "One.blk");
}

TEST_F(LookLibrary, AFailedChoiceLeavesThePreferencesFileWithAnEmptyName)
{
    OktFileSpec missing;
    missing.volume = volume_;
    missing.parID = dir_;
    // Twelve bytes are the length byte and the 11 characters of the name.
    std::memcpy(missing.name, Counted("Missing.blk"), 12);
    open_chosen_look_library(missing);
    EXPECT_TRUE(logged(117));
    EXPECT_EQ(get_look_library_file(), prefs_file_refnum);
    EXPECT_EQ(get_look_library_name()[0], 0);
    EXPECT_EQ(get_look_library_volume(), 0);

    // With another library open, that one comes back.
    create_library("One.blk");
    ASSERT_TRUE(open_look_library(volume_, dir_, Counted("One.blk")));
    const int16_t one = get_look_library_file();
    open_chosen_look_library(missing);
    EXPECT_EQ(get_look_library_file(), one);
    EXPECT_EQ(name_of(get_look_library_name()), "One.blk");
}

TEST_F(LookLibrary, ALibraryWithoutPicturesGivesNoCells)
{
    // Cells are made from pictures, so a session alone yields none, and 0 is the answer for a cell
    // that does not exist.
    add_look_session("Soft", 0x8000);
    CLookSelector* selector = look_selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->cell_count(), 0);
    EXPECT_EQ(look_cell_resource_id(selector, 0), 0);
}

TEST_F(LookLibrary, EachSoundPictureIsACellWithItsNameAndId)
{
    add_look_preview(prefs_file_refnum, 0x00FF0000, 300, "Red");
    // The frame is empty, so no cell can be made. The picture is passed over and the next one
    // takes its place: cell 1 has id 302, and cell numbers do not follow resource positions.
    add_picture(prefs_file_refnum, picture_of(head_with_frame(0, 0, 0, 0)), 301, "Damaged");
    add_look_preview(prefs_file_refnum, 0x000000FF, 302, "Blue");
    CLookSelector* selector = look_selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->cell_count(), 2);
    std::vector<std::string> names;
    std::vector<int16_t> ids;
    for (int16_t i = 0; i < selector->cell_count(); ++i) {
        names.push_back(name_of(selector->GetCellName(i)));
        ids.push_back(look_cell_resource_id(selector, i));
        EXPECT_EQ(map_pixels(selector->GetCellItem(i)),
                  Pixels(900, names.back() == "Red" ? 0x00FF0000u : 0x000000FFu));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(ids, (std::vector<int16_t>{300, 302}));
    // One past the last cell, one before the first, and the lowest 16-bit value, -32768.
    for (int16_t bad : {int16_t(2), int16_t(-1), int16_t(0x8000)})
        EXPECT_EQ(look_cell_resource_id(selector, bad), 0) << bad;
    EXPECT_EQ(look_cell_resource_id(nullptr, 0), 0);

    select_look_cell_by_id(302);
    EXPECT_EQ(selector->current_cell(), 1);
    // The resource 301 does exist in the file, but it was passed over when the cells were made.
    select_look_cell_by_id(301);
    EXPECT_EQ(selector->current_cell(), 1) << "no cell has it: unchanged";

    auto* command = dynamic_cast<Zemra::Lumarti::Commands::CCmdSetBrushLook*>(selector->MakeCommand(0));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(name_of(command->name), "Red");
    // The library is the preferences file, whose name as a library is empty.
    EXPECT_EQ(name_of(command->library), "");
    // MakeCommand() hands the command over to its caller, which has to delete it.
    delete command;
    EXPECT_EQ(selector->MakeCommand(2), nullptr);
    EXPECT_EQ(selector->MakeCommand(int16_t(0x8001)), nullptr);
}

TEST_F(LookLibrary, ChoosingALookPlaysItsSessionAndRefreshingPlaysItAgain)
{
    // A picture and a session make one look through their common name; their ids are unrelated.
    add_look_preview(prefs_file_refnum, 0x00FF0000, 300, "Soft");
    add_look_session("Soft", 0x4000);
    add_look_preview(prefs_file_refnum, 0x000000FF, 301, "Hard");
    add_look_session("Hard", 0xC000);
    // A value neither look sets, so that a change proves a session was played.
    current_variant.opacity = 1.0f;
    select_look_by_name(Counted("Hard"));
    EXPECT_FLOAT_EQ(current_variant.opacity, 0.75f);
    EXPECT_EQ(look_selector()->current_cell(), 1);

    // The opacity is moved away again, so 0.75 after the refresh can only come from playing the
    // session once more.
    current_variant.opacity = 1.0f;
    refresh_look_selector();
    EXPECT_EQ(look_selector()->current_cell(), 1);
    EXPECT_FLOAT_EQ(current_variant.opacity, 0.75f) << "the current look is applied again";

    // Neither an empty name nor an unknown one matches a cell, so the selection stays where it
    // was.
    select_look_by_name(Counted(""));
    select_look_by_name(Counted("None such"));
    EXPECT_EQ(look_selector()->current_cell(), 1);
}

TEST_F(LookLibrary, ALookWithoutItsSessionKeepsItsCellAndChangesNothing)
{
    add_look_preview(prefs_file_refnum, 0x00FF0000, 300, "Orphan");
    // With no session to play, this value has to survive the choice.
    current_variant.opacity = 0.5f;
    select_look_by_name(Counted("Orphan"));
    EXPECT_EQ(look_selector()->cell_count(), 1);
    EXPECT_FLOAT_EQ(current_variant.opacity, 0.5f);
}

TEST_F(LookLibrary, CapturingUnderAnExistingNameReplacesThePicture)
{
    for (const uint32_t colour : {0x00102030u, 0x00405060u}) {
        PaintedPicture document(40, 50, [&](int16_t, int16_t) { return colour; });
        ASSERT_NE(document.get(), nullptr);
        set_front_document(document.get(), nullptr);
        add_look_picture(Counted("Same"));
        // The front document is cleared before the picture is released at the end of the loop
        // body, so it never points to a released record.
        set_front_document(nullptr, nullptr);
    }
    EXPECT_EQ(count_named(prefs_file_refnum, kPictType, "Same"), 1);
    CLookSelector* selector = look_selector();
    ASSERT_EQ(selector->cell_count(), 1);
    // The cell shows the second colour, so the later capture won and the selector was brought up
    // to date with it.
    EXPECT_EQ(map_pixels(selector->GetCellItem(0)), Pixels(900, 0x00405060));
}

// Playing the look that was current before a capture would undo the state
// just captured: the new look becomes the current cell.
TEST_F(LookLibrary, ANewLookBecomesTheCurrentCell)
{
    add_look_preview(prefs_file_refnum, 0x00FF0000, 300, "Old");
    add_look_session("Old", 0x4000);
    select_look_by_name(Counted("Old"));
    DocumentRecord* document = picture_new_default(40, 50, nullptr, 0x00102030, 1);
    ASSERT_NE(document, nullptr);
    set_front_document(document, nullptr);
    // Playing \"Old\" set the opacity to 0x4000 / 65536 = 0.25. The 1.0 set here stands for the
    // state being captured, and a replay of \"Old\" would bring 0.25 back.
    current_variant.opacity = 1.0f;
    add_look_picture(Counted("New"));
    CLookSelector* selector = look_selector();
    ASSERT_EQ(selector->cell_count(), 2);
    EXPECT_EQ(name_of(selector->GetCellName(selector->current_cell())), "New");
    EXPECT_FLOAT_EQ(current_variant.opacity, 1.0f);
    set_front_document(nullptr, nullptr);
    picture_release(document);
}

TEST_F(LookLibrary, NewLookWithoutASelectionSays622)
{
    capture_brush_look_cmd();
    EXPECT_TRUE(logged(622)) << "no picture";
    // Without this, the alert from the first call would satisfy the second check.
    clear_alert_log();
    DocumentRecord* document = picture_new_default(40, 50, nullptr, 0x00FFFFFF, 1);
    ASSERT_NE(document, nullptr);
    set_front_document(document, nullptr);
    capture_brush_look_cmd();
    EXPECT_TRUE(logged(622)) << "nothing selected";
    // OktCount1Resources() counts in the current file only, so the library has to be made current
    // first.
    OktUseResFile(prefs_file_refnum);
    EXPECT_EQ(OktCount1Resources(kSessionType), 0) << "no look was recorded";
    set_front_document(nullptr, nullptr);
    picture_release(document);
}

} // namespace
