// Printable Colors: "enforce_printables" and its token, the pixels through
// the separation printer's inks with their top bytes kept, a rectangle and a
// mask selection, a group, a cancel, and who releases the model.
#include "fileio/printable_colors.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/separations.h"
#include "layers/floater_tree.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/user_abort.h"

namespace printable_colors_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

const Bytes kToken = hex("000A 0000 00000008");

// Varied colours; the top byte a pattern of its own (the canvas's selection
// mask when one is active).
uint32_t colour_at(int32_t x, int32_t y)
{
    return uint32_t((x * 37 + y * 11) & 0xFF) << 24 | uint32_t(x * 4) << 16 | uint32_t((y * 6) & 0xFF) << 8 |
           uint32_t((x * y) & 0xFF);
}

class PrintableColors : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        height_ = document_->height;
        width_ = document_->width;
        const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Separations.rsr";
        const int16_t current = OktCurResFile();
        tables_file_ = OktOpenResFile(path.c_str(), kOktResReadOnly);
        ASSERT_GT(tables_file_, 0);
        OktUseResFile(current);
        saved_tables_file_ = separations_res_file;
        separations_res_file = tables_file_;
        fill([](int32_t x, int32_t y) { return colour_at(x, y); });
        user_cancelled = 0;
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        release_separation_tables();
        separations_res_file = saved_tables_file_;
        OktCloseResFile(tables_file_);
        close_open_resource_files();
        user_cancelled = 0;
        PlayedDocumentTest::TearDown();
    }
    template <class Fn> void fill(Fn colour)
    {
        std::vector<uint32_t> row(static_cast<size_t>(width_));
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x)
                row[size_t(x)] = colour(x, y);
            ASSERT_TRUE(
                tile_grid_put_row(&document_->color_plane, int16_t(y), 0, int16_t(width_), row.data()));
        }
    }
    std::vector<uint32_t> canvas()
    {
        std::vector<uint32_t> out(size_t(width_) * size_t(height_));
        for (int32_t y = 0; y < height_; ++y)
            EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, int16_t(y), 0, int16_t(width_),
                                          &out[size_t(y * width_)]));
        return out;
    }
    // What the model makes of one pixel: its top byte kept.
    static uint32_t printable(uint32_t pixel)
    {
        uint32_t word = 0, rgb = 0;
        EXPECT_TRUE(rgb_to_cmyk_pixels(&pixel, &word, 1));
        EXPECT_TRUE(cmyk_to_rgb_pixels(&word, &rgb, 1));
        return (pixel & 0xFF000000u) | rgb;
    }
    void load_model()
    {
        ASSERT_TRUE(load_separation_tables_from(tables_file_, (const uint8_t*)"\x08Standard"));
    }

    int32_t height_ = 0, width_ = 0;
    int16_t tables_file_ = 0, saved_tables_file_ = -1;
    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(PrintableColors, TheTextFormIsABareToken)
{
    EXPECT_EQ(parse_line("enforce_printables"), kToken);
    EXPECT_TRUE(parse_line("enforce_printables now").empty());
    EXPECT_EQ(print_tokens(kToken), "enforce_printables\n");
    EXPECT_EQ(import_text("enforce_printables\n"), kToken);
}

// Played: every pixel exactly its CMYK-to-RGB result with its top byte kept,
// one undo step labelled 10, the token recorded again, and the model the
// command loaded released again.
TEST_F(PrintableColors, APlayedTokenConvertsEveryPixelAndReleasesTheModelItLoaded)
{
    const std::vector<uint32_t> before = canvas();
    ASSERT_FALSE(separation_tables_ready());
    ASSERT_TRUE(play(script_cmd_enforce_printables, kToken));
    EXPECT_FALSE(separation_tables_ready());
    EXPECT_EQ(recorded_.got, kToken);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, kPrintableColorsUndoLabel);
    const std::vector<uint32_t> after = canvas();
    load_model();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], printable(before[i])) << i;
        changed += after[i] != before[i];
    }
    EXPECT_GT(changed, int(after.size()) / 2);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas(), before);
}

// A model that was loaded before stays loaded: the command releases only
// what it loaded itself.
TEST_F(PrintableColors, AModelLoadedBeforeStaysLoaded)
{
    load_model();
    ASSERT_TRUE(play(script_cmd_enforce_printables, kToken));
    EXPECT_TRUE(separation_tables_ready());
}

TEST_F(PrintableColors, ARectangleSelectionBoundsTheRowsWithoutBlending)
{
    load_model();
    const std::vector<uint32_t> before = canvas();
    document_->has_selection = 1;
    document_->rect_selection = 1;
    document_->selection_rect = OktRect{5, 10, 20, 30}; // top, left, bottom, right
    printable_colors(1);
    const std::vector<uint32_t> after = canvas();
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const size_t i = size_t(y * width_ + x);
            const bool inside = y >= 5 && y < 20 && x >= 10 && x < 30;
            ASSERT_EQ(after[i], inside ? printable(before[i]) : before[i]) << x << "," << y;
        }
}

// Through a traced selection (the canvas's top bytes: 0 selected, 255 not),
// pixels outside keep their colour and those inside are converted; the top
// bytes stay as they were.
TEST_F(PrintableColors, AMaskSelectionKeepsThePixelsOutsideIt)
{
    load_model();
    fill([](int32_t x, int32_t y) { return (colour_at(x, y) & 0x00FFFFFFu) | (x < 30 ? 0u : 255u) << 24; });
    const std::vector<uint32_t> before = canvas();
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{0, 0, int16_t(height_), int16_t(width_)};
    printable_colors(1);
    const std::vector<uint32_t> after = canvas();
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const size_t i = size_t(y * width_ + x);
            ASSERT_EQ(after[i], x < 30 ? printable(before[i]) : before[i]) << x << "," << y;
        }
}

TEST_F(PrintableColors, NothingHappensOnAGroupOrWithoutAPicture)
{
    const std::vector<uint32_t> before = canvas();
    FloaterRecord group{};
    group.type = kFloaterGroup;
    group.bounds = OktRect{0, 0, 10, 10};
    for (CircularList* list : {&group.floaters, &group.paths, &group.annotations, &group.user_masks})
        list_init(list);
    list_insert_after(document_->floaters.previous, &group);
    set_current_floater(document_, &group);
    printable_colors(1);
    set_current_floater(document_, nullptr);
    list_unlink(&group);
    DocumentRecord* front = g_front_document;
    g_front_document = nullptr;
    printable_colors(1);
    g_front_document = front;
    EXPECT_EQ(canvas(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_FALSE(separation_tables_ready());
}

// A cancel in the progress window takes the rows back at once: the picture
// as it was, no step, nothing recorded, and the model released.
TEST_F(PrintableColors, ACancelUndoesAtOnceAndRecordsNothing)
{
    const std::vector<uint32_t> before = canvas();
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    printable_colors(1);
    EXPECT_EQ(canvas(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_FALSE(separation_tables_ready());
}

// Without the separation tables file the settings are missing (158) and the
// command says it cannot go on (11), changing nothing.
TEST_F(PrintableColors, WithoutTheTablesFileNothingChanges)
{
    separations_res_file = -1;
    clear_alert_log();
    const std::vector<uint32_t> before = canvas();
    printable_colors(1);
    EXPECT_EQ(canvas(), before);
    std::vector<int16_t> alerts;
    for (const AlertLogEntry& entry : alert_log())
        alerts.push_back(entry.index);
    EXPECT_EQ(alerts, (std::vector<int16_t>{158, 11}));
    EXPECT_TRUE(recorded_.got.empty());
}

} // namespace
} // namespace printable_colors_test
