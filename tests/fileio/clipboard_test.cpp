// The clipboard commands on a front document: what Copy keeps, what Cut and
// Clear leave, where the Paste commands put the layer and what they record,
// and the clipboard layer crossing the system clipboard (the headless one)
// both ways, with the pictures that are refused.
#include "fileio/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_scrap.h"
#include "platform/okt_startup.h"
#include "shell/alerts.h"
#include "shell/clipboard_exchange.h"
#include "shell/new_document_settings.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/silent_alerts.h"

namespace clipboard_test {
namespace {

using floater_drops_test::FloaterDropsTest;
using floater_drops_test::kClear;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr uint32_t kPict = OktFourCC("PICT");

// The canvas colour at (x, y): every pixel a different colour.
uint32_t canvas_colour(int32_t x, int32_t y)
{
    return uint32_t(0x10000 * (x + 1) + 0x100 * (y + 1) + 0x40);
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class Clipboard : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        setenv("LUMARTI_BACKEND", "headless", 1);
        record_.clipboardCallback = clipboard_viewer_callback;
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        record_.portResourceFile = "OKTPORT.RSR";
        ASSERT_EQ(OktStartup(&record_), kOktNoErr);
        // The clipboard record the callback keeps is the one the scrap reads.
        globals_.globals[kOktScrapInfoGlobal] = &scrap_info;
        ASSERT_EQ(OktBindSystemGlobals(&globals_), 0);
        make_document(200, 300, [](int32_t x, int32_t y) { return canvas_colour(x, y); });
        g_front_document = document_;
        document_->paper_color = kPaper;
        // The view centred on (150, 100).
        document_->picture_origin = FixedPoint{150 << 16, 100 << 16};
        new_document_settings().paper_color = kPaper;
        clear_alert_log();
        clear_clipboard();
        clear_recorded_tokens();
    }
    void TearDown() override
    {
        clear_clipboard();
        paste_in_place = 0;
        OktShutdown();
        unsetenv("LUMARTI_RESOURCE_DIR");
        FloaterDropsTest::TearDown();
    }
    // A rectangular selection: its pixels selected (mask 0), the others not.
    void select_rect(OktRect rect)
    {
        set_all_masks(255);
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            for (int16_t x = rect.left; x < rect.right; ++x)
                set_mask(x, y, 0);
        document_->selection_rect = rect;
        document_->marquee_bounds = rect;
        document_->rect_selection = 1;
        document_->has_selection = 1;
    }
    // A traced selection bounded by `rect` whose mask bytes the test sets.
    void select_traced(OktRect rect)
    {
        set_all_masks(255);
        document_->marquee_bounds = rect;
        document_->marquee_traced = 1;
        document_->rect_selection = 0;
        document_->has_selection = 1;
    }
    void set_all_masks(uint32_t m)
    {
        for (int16_t y = 0; y < document_->height; ++y)
            for (int16_t x = 0; x < document_->width; ++x)
                set_mask(x, y, m);
    }
    void set_mask(int16_t x, int16_t y, uint32_t m)
    {
        uint32_t p = pixel(document_, x, y);
        p = (p & 0x00FFFFFFu) | (m << 24);
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, x, 1, &p));
    }
    static uint32_t at(FloaterRecord* floater, int16_t x, int16_t y)
    {
        return pixel(floater, int16_t(x - floater->h), int16_t(y - floater->v));
    }
    bool alerted(int16_t index) const
    {
        for (const AlertLogEntry& e : alert_log())
            if (e.index == index)
                return true;
        return false;
    }
    // An opaque clipboard layer of the size, every pixel `colour`.
    void put_clipboard_layer(int16_t height, int16_t width, uint32_t colour)
    {
        clear_clipboard();
        clipboard_picture = layer_new_image(height, width, colour);
        ASSERT_NE(clipboard_picture, nullptr);
        make_blend_normally(clipboard_picture);
        clipboard_picture->bounds = OktRect{0, 0, height, width};
        clipboard_is_newer = 1;
    }
    // The bytes (blue, green, red) of pixel (x, y) of the system clipboard's
    // bitmap, a 24-bit BMP file stored bottom row first, as another program
    // reads it; false when it holds none of that size.
    static bool clipboard_pixel(int32_t width, int32_t height, int32_t x, int32_t y, std::vector<int>* bgr)
    {
        Bytes file;
        if (!OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, file) || file.size() < 54)
            return false;
        auto le = [&file](size_t at, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = v << 8 | file[at + size_t(i)];
            return v;
        };
        if (file[0] != 'B' || file[1] != 'M' || int32_t(le(18, 4)) != width || int32_t(le(22, 4)) != height ||
            le(28, 2) != 24)
            return false;
        const size_t row_bytes = size_t((3 * width + 3) / 4 * 4);
        const size_t at = le(10, 4) + size_t(height - 1 - y) * row_bytes + size_t(3 * x);
        if (at + 3 > file.size())
            return false;
        *bgr = {file[at], file[at + 1], file[at + 2]};
        return true;
    }
    // Another program puts a 24-bit bitmap of `width` x `height` on the
    // clipboard, the pixel at (x, y) colour(x, y); the framework hears of it.
    template <class Colour> static void offer_bitmap(int32_t width, int32_t height, Colour colour)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = colour(x, y);
        const Bytes file = test_support::make_bmp(width, height, 24, false, pixels);
        OktCurrentBackend().clipboard_write({{OktClipKind::Bitmap, file}});
        (void)clipboard_viewer_callback(kClipChanged, kClipFormatDib, nullptr, nullptr, 0, nullptr, nullptr);
    }

    OktStartupRecord record_;
    OktSystemGlobals globals_;
};

TEST_F(Clipboard, CopyOfACanvasRectangleKeepsItsPixelsAndPlace)
{
    select_rect(OktRect{50, 100, 70, 140});
    ASSERT_TRUE(copy_command());
    FloaterRecord* copy = clipboard_picture;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kFloaterImage);
    EXPECT_EQ(copy->bounds, (OktRect{50, 100, 70, 140}));
    EXPECT_EQ(copy->h, 100);
    EXPECT_EQ(copy->v, 50);
    EXPECT_EQ(copy->opacity, 0xFFFF);
    EXPECT_EQ(copy->mask_in_use, 1);
    EXPECT_EQ(copy->mask_inverted, 0);
    for (int16_t y = 50; y < 70; y += 7)
        for (int16_t x = 100; x < 140; x += 9)
            EXPECT_EQ(pixel(copy, int16_t(x - 100), int16_t(y - 50)), canvas_colour(x, y)) << x << "," << y;
    EXPECT_EQ(clipboard_is_newer, 1);
    EXPECT_EQ(last_scrap_count, OktInfoScrap()->change_count);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenCopy});
    EXPECT_EQ(pixel(document_, 110, 60), canvas_colour(110, 60)) << "Copy leaves the canvas";
}

// From a floater, a shaped selection's unselected pixels become transparent
// in the copy: each top byte is the larger of the floater's and the canvas
// mask's.
TEST_F(Clipboard, CopyOfAShapedSelectionFromAFloaterTakesTheCanvasMask)
{
    FloaterRecord* floater = add_flat_layer(&document_->floaters, 10, 20, 100, 100, 0x00123456);
    ASSERT_NE(floater, nullptr);
    set_current_floater(document_, floater);
    select_traced(OktRect{30, 20, 32, 24});
    set_mask(20, 30, 0);
    set_mask(21, 30, 128);
    set_mask(22, 31, 0);
    ASSERT_TRUE(copy_command());
    FloaterRecord* copy = clipboard_picture;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bounds, (OktRect{30, 20, 32, 24}));
    EXPECT_EQ(pixel(copy, 0, 0), 0x00123456u);
    EXPECT_EQ(pixel(copy, 1, 0), 0x80123456u);
    EXPECT_EQ(pixel(copy, 3, 0), 0xFF123456u);
    EXPECT_EQ(pixel(copy, 2, 1), 0x00123456u);
    EXPECT_EQ(pixel(copy, 0, 1), 0xFF123456u);
}

// Without a selection Copy keeps a duplicate of the current layer, and Cut
// leaves a plain image layer where it is.
TEST_F(Clipboard, CopyDuplicatesALayerWithoutASelectionAndCutLeavesIt)
{
    FloaterRecord* floater = add_flat_layer(&document_->floaters, 10, 20, 30, 40, 0x00ABCDEF);
    ASSERT_NE(floater, nullptr);
    set_current_floater(document_, floater);
    ASSERT_TRUE(copy_command());
    ASSERT_NE(clipboard_picture, nullptr);
    EXPECT_NE(clipboard_picture, floater);
    EXPECT_EQ(clipboard_picture->bounds, floater->bounds);
    EXPECT_EQ(pixel(clipboard_picture, 5, 5), 0x00ABCDEFu);

    clear_recorded_tokens();
    cut_command();
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{floater});
    EXPECT_EQ(pixel(floater, 5, 5), 0x00ABCDEFu);
    EXPECT_TRUE(recorded_tokens().empty()) << "nothing was cut";
}

// Cut of a group without a selection keeps a copy and takes the group out
// of the document as one undoable step.
TEST_F(Clipboard, CutOfAGroupRemovesItAndUndoPutsItBack)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    append(&document_->floaters, group);
    set_current_floater(document_, group);
    cut_command();
    ASSERT_NE(clipboard_picture, nullptr);
    EXPECT_EQ(clipboard_picture->type, kFloaterGroup);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenCut});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{group});
}

// Only image, plug-in, water-colour and liquid-ink layers go to the system
// clipboard: a group's copy stays the program's own.
TEST_F(Clipboard, AGroupIsNotExported)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    clear_clipboard();
    OktCurrentBackend().clipboard_write({});
    clipboard_picture = group;
    clipboard_is_newer = 1;
    EXPECT_FALSE(export_clipboard());
    EXPECT_EQ(clipboard_is_newer, 0);
    EXPECT_EQ(clipboard_picture, group);
    Bytes file;
    EXPECT_FALSE(OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, file));
}

TEST_F(Clipboard, CopyWithoutASelectionOrLayerFails)
{
    EXPECT_FALSE(copy_command());
    EXPECT_EQ(clipboard_picture, nullptr);
    EXPECT_TRUE(recorded_tokens().empty());
}

// Cut of a canvas rectangle: the copy is kept, the area becomes paper, one
// undo step takes it back, and only the cut is recorded.
TEST_F(Clipboard, CutOfACanvasRectangleLeavesPaperAndUndoes)
{
    select_rect(OktRect{10, 10, 20, 30});
    cut_command();
    ASSERT_NE(clipboard_picture, nullptr);
    EXPECT_EQ(pixel(clipboard_picture, 0, 0), canvas_colour(10, 10));
    EXPECT_EQ(pixel(document_, 15, 15) & 0x00FFFFFFu, kPaper);
    EXPECT_EQ(pixel(document_, 35, 15) & 0x00FFFFFFu, canvas_colour(35, 15));
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenCut});
    EXPECT_EQ(document_->has_selection, 0) << "the selection is dropped";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(pixel(document_, 15, 15) & 0x00FFFFFFu, canvas_colour(15, 15));
}

// Clear on a floater's selection: the selected part becomes transparent.
TEST_F(Clipboard, ClearOfAFloaterSelectionMakesItTransparent)
{
    FloaterRecord* floater = add_flat_layer(&document_->floaters, 0, 0, 50, 50, 0x00112233);
    ASSERT_NE(floater, nullptr);
    set_current_floater(document_, floater);
    select_rect(OktRect{5, 5, 10, 10});
    clear_command();
    EXPECT_EQ(pixel(floater, 7, 7) >> 24, 0xFFu);
    EXPECT_EQ(pixel(floater, 12, 7), 0x00112233u);
    EXPECT_EQ(clipboard_picture, nullptr) << "Clear keeps nothing";
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenClear});
}

TEST_F(Clipboard, DeleteCanvasSelectionMakesTheRectangleTransparentWithinThePicture)
{
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 4, 4, 0x00445566);
    ASSERT_NE(layer, nullptr);
    delete_canvas_selection(layer, OktRect{-2, 2, 2, 9}, 0);
    EXPECT_EQ(pixel(layer, 2, 0), 0xFF445566u);
    EXPECT_EQ(pixel(layer, 3, 1), 0xFF445566u);
    EXPECT_EQ(pixel(layer, 1, 0), 0x00445566u);
    EXPECT_EQ(pixel(layer, 2, 2), 0x00445566u);
}

// A layer copied from (100, 50): Paste In Place puts it back there, Paste
// centres it in the view, and each records the place it used.
struct PasteCase {
    const char* name;
    uint8_t at_position, in_place;
    int16_t left, top;
    int16_t want_left, want_top;
};
const PasteCase kPasteCases[] = {
    {"in_place", 0, 1, 0, 0, 100, 50},
    {"centred_on_the_view", 0, 0, 0, 0, 150 - 40 / 2, 100 - 20 / 2},
    {"at_a_recorded_place", 1, 0, -7, 33, -7, 33},
};
class ClipboardPaste : public Clipboard, public testing::WithParamInterface<PasteCase> {};

TEST_P(ClipboardPaste, PutsTheLayerAtItsPlaceAndRecordsIt)
{
    const PasteCase& c = GetParam();
    select_rect(OktRect{50, 100, 70, 140});
    ASSERT_TRUE(copy_command());
    document_->has_selection = 0;
    clear_recorded_tokens();
    paste_in_place = c.in_place;
    ASSERT_TRUE(paste_command(c.at_position, c.left, c.top));
    FloaterRecord* pasted = document_->current_floater;
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, clipboard_picture);
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{pasted});
    EXPECT_EQ(pasted->bounds.left, c.want_left);
    EXPECT_EQ(pasted->bounds.top, c.want_top);
    EXPECT_EQ(pasted->bounds.right - pasted->bounds.left, 40);
    EXPECT_EQ(at(pasted, c.want_left, c.want_top), canvas_colour(100, 50));
    const Bytes& token = token_recorder().bytes();
    ASSERT_EQ(token.size(), 12u);
    EXPECT_EQ(be32(token.data()), uint32_t(kTokenPaste) << 16);
    EXPECT_EQ(be32(token.data() + 4), 12u);
    EXPECT_EQ(int16_t(token[8] << 8 | token[9]), c.want_left);
    EXPECT_EQ(int16_t(token[10] << 8 | token[11]), c.want_top);
}
INSTANTIATE_TEST_SUITE_P(Cases, ClipboardPaste, testing::ValuesIn(kPasteCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Clipboard, PasteWithoutAClipboardLayerRecordsNothing)
{
    EXPECT_FALSE(paste_command(0, 0, 0));
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_TRUE(recorded_tokens().empty());
}

// A picture above 0x80000 bytes asks first: 600 x 300 is 720,000 bytes,
// 300 x 300 is 360,000. Either way the system clipboard gets the layer
// over the paper colour, and the program's copy is no longer newer.
struct ExportCase {
    const char* name;
    int16_t width, height;
    bool asks;
};
const ExportCase kExportCases[] = {{"large_asks", 600, 300, true}, {"small_does_not", 300, 300, false}};
class ClipboardExport : public Clipboard, public testing::WithParamInterface<ExportCase> {};

TEST_P(ClipboardExport, HandsTheLayerOverAskingForLargeOnes)
{
    const ExportCase& c = GetParam();
    put_clipboard_layer(c.height, c.width, 0x00204060);
    // The bottom-right pixel transparent: the paper shows there.
    const uint32_t clear = kClear;
    ASSERT_TRUE(tile_grid_put_row(&clipboard_picture->color_plane, int16_t(c.height - 1),
                                  int16_t(c.width - 1), 1, &clear));
    EXPECT_EQ(export_clipboard(), c.asks);
    EXPECT_EQ(alerted(452), c.asks);
    EXPECT_EQ(clipboard_is_newer, 0);
    EXPECT_EQ(last_scrap_count, OktInfoScrap()->change_count);
    std::vector<int> bgr;
    ASSERT_TRUE(clipboard_pixel(c.width, c.height, 0, 0, &bgr));
    EXPECT_EQ(bgr, (std::vector<int>{0x60, 0x40, 0x20}));
    ASSERT_TRUE(clipboard_pixel(c.width, c.height, c.width - 1, c.height - 1, &bgr));
    EXPECT_EQ(bgr, (std::vector<int>{0xFF, 0xFF, 0xFF})) << "the paper shows through";
    check_scrap_changed();
    EXPECT_NE(clipboard_picture, nullptr) << "the program does not import its own export";
    EXPECT_EQ(alert_log().size(), c.asks ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Cases, ClipboardExport, testing::ValuesIn(kExportCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Another program's picture becomes the clipboard layer: an opaque image
// layer at (0, 0) of the picture's size and pixels.
TEST_F(Clipboard, APictureFromAnotherProgramIsImported)
{
    auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8 | 0x11; };
    offer_bitmap(70, 40, colour);
    check_scrap_changed();
    FloaterRecord* layer = clipboard_picture;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->type, kFloaterImage);
    EXPECT_EQ(layer->bounds, (OktRect{0, 0, 40, 70}));
    EXPECT_EQ(layer->h, 0);
    EXPECT_EQ(layer->v, 0);
    EXPECT_EQ(layer->opacity, 0xFFFF);
    EXPECT_EQ(clipboard_is_newer, 0);
    for (int16_t y = 0; y < 40; y += 3)
        for (int16_t x = 0; x < 70; x += 7)
            EXPECT_EQ(pixel(layer, x, y), colour(x, y)) << x << "," << y;
    EXPECT_EQ(last_scrap_count, OktInfoScrap()->change_count);
    // Seen once: the same count imports nothing again.
    FloaterRecord* first = clipboard_picture;
    check_scrap_changed();
    EXPECT_EQ(clipboard_picture, first);
}

// Pictures of 1 x n are ignored, and the clipboard stays empty.
TEST_F(Clipboard, AOnePixelWidePictureIsIgnored)
{
    offer_bitmap(1, 30, [](int32_t, int32_t) { return 0u; });
    check_scrap_changed();
    EXPECT_EQ(clipboard_picture, nullptr);
    offer_bitmap(30, 1, [](int32_t, int32_t) { return 0u; });
    check_scrap_changed();
    EXPECT_EQ(clipboard_picture, nullptr);
}

// The scrap's picture is outside data: a frame that is not its bitmap's, a
// bitmap the data does not hold, or a frame past 16 bits, is refused.
struct DamagedCase {
    const char* name;
    int16_t top, left, bottom, right;
    int32_t bitmap_width, bitmap_height;
    int32_t cut_bytes; // taken off the end
    bool taken;
};
const DamagedCase kDamagedCases[] = {
    {"whole_bitmap_is_taken", 0, 0, 20, 30, 30, 20, 0, true},
    {"frame_larger_than_its_bitmap", 0, 0, 400, 400, 20, 20, 0, false},
    {"rows_missing", 0, 0, 20, 20, 20, 20, 7, false},
    {"frame_wider_than_16_bits", 0, -20000, 20, 20000, 20, 20, 0, false},
    {"frame_inside_out", 20, 20, 0, 0, 20, 20, 0, false},
};
class ClipboardScrapPicture : public Clipboard, public testing::WithParamInterface<DamagedCase> {};

TEST_P(ClipboardScrapPicture, IsTakenOnlyWhole)
{
    const DamagedCase& c = GetParam();
    const int32_t row_bytes = (3 * c.bitmap_width + 3) / 4 * 4;
    Bytes pic(size_t(10 + 40 + row_bytes * c.bitmap_height - c.cut_bytes), 0x7F);
    const int16_t frame[4] = {c.top, c.left, c.bottom, c.right};
    for (int i = 0; i < 4; ++i) {
        pic[size_t(2 + 2 * i)] = uint8_t(uint16_t(frame[i]) >> 8);
        pic[size_t(3 + 2 * i)] = uint8_t(frame[i]);
    }
    auto put = [&pic](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            pic[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(10, 40, 4);
    put(14, uint32_t(c.bitmap_width), 4);
    put(18, uint32_t(c.bitmap_height), 4);
    put(22, 1, 2);
    put(24, 24, 2);
    put(26, 0, 4);
    ASSERT_EQ(OktZeroScrap(), kOktNoErr);
    (void)OktPutScrap(int32_t(pic.size()), kPict, pic.data());
    check_scrap_changed();
    EXPECT_EQ(clipboard_picture != nullptr, c.taken);
}
INSTANTIATE_TEST_SUITE_P(Cases, ClipboardScrapPicture, testing::ValuesIn(kDamagedCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// clear_clipboard empties both and moves the count on.
TEST_F(Clipboard, ClearClipboardEmptiesTheLayerAndTheScrap)
{
    put_clipboard_layer(10, 10, 0);
    const int16_t before = OktInfoScrap()->change_count;
    clear_clipboard();
    EXPECT_EQ(clipboard_picture, nullptr);
    EXPECT_EQ(clipboard_is_newer, 0);
    EXPECT_NE(OktInfoScrap()->change_count, before);
    EXPECT_EQ(last_scrap_count, OktInfoScrap()->change_count);
}

TEST_F(Clipboard, ScrapTextGoesToTheSystemClipboardAndComesBack)
{
    set_scrap_text("brush");
    EXPECT_EQ(scrap_has_text(), 5);
    OktHandle text = get_scrap_text();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(*text, "brush");
    EXPECT_EQ(OktGetHandleSize(text), 6);
    OktDisposeHandle(text);
    Bytes utf8;
    ASSERT_TRUE(OktCurrentBackend().clipboard_read(OktClipKind::Text, utf8));
    EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "brush");
}

} // namespace
} // namespace clipboard_test
