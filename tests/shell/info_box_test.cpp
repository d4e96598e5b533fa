// The Info palette: its value texts, row and preview geometry, the page
// layout, the published values and their redraws, the icon swap on the
// colour tool, and the panels as drawn into a port.
#include "shell/info_box.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "fileio/print_settings.h"
#include "layers/row_compositor.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "palettes/thumbnail.h"
#include "platform/okt_memory.h"
#include "platform/okt_print.h"
#include "platform/okt_resources.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/command_enable_rules.h"
#include "script/dispatch_services.h"
#include "script/state_binding.h"
#include "shell/dialog_units.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/label_drawing.h"
#include "shell/toolbox.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/script/state_binding_fakes.h"
#include "tests/shell/offscreen_port_fixture.h"
#include "toolkit/counted_string.h"

namespace info_box_test {
namespace {

// A counted string keeps its length in byte 0 and its characters from byte 1 with no terminator,
// so the copy takes its size from that first byte.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Expected words come from the program's own string lists, so the tests hold whatever the lists
// say. The buffer starts zeroed: if the lookup wrote nothing, the result would be an empty string
// and not stray bytes.
std::string list_string(int16_t list, int16_t entry)
{
    uint8_t text[256] = {};
    OktGetIndString(text, list, entry);
    return text_of(text);
}

// ---- Value texts

struct ComponentCase {
    uint8_t component;
    int16_t mode;
    const char* want;
};

TEST(InfoComponent, WritesEachModeAsDocumented)
{
    const ComponentCase cases[] = {
        {255, kInfoModePercentage, "100%"},
        {128, kInfoModePercentage, "50%"},
        {0, kInfoModePercentage, "0%"},
        {254, kInfoModePercentage, "99%"},
        {255, kInfoModeHex, "FF"},
        {10, kInfoModeHex, "A"},
        {0, kInfoModeHex, "0"},
        {10, kInfoModeActual, "10"},
        {255, kInfoModeActual, "255"},
    };
    for (const ComponentCase& c : cases) {
        char text[8] = {};
        format_info_component(c.component, c.mode, text);
        // The cast to int makes a failure print the component as a number; a uint8_t would go to
        // the stream as a character.
        EXPECT_STREQ(text, c.want) << int(c.component) << " in mode " << c.mode;
    }
}

struct HsvCase {
    // Hue is the top byte, saturation the next, value the third. The low byte takes no part.
    uint32_t packed;
    InfoHsvPercents want;
};

// The hue's percentage is x 100 >> 8, the others x 100 / 255: a full hue
// byte reads 99, a full saturation 100.
TEST(InfoHsv, HueShiftsAndTheOthersDivide)
{
    // The last row sets the three used bytes to 1, which truncate to 0, and the unused low byte to
    // 0xFF, so a shift that is off by one byte would show. In the first, hue 0x80 gives 128 x 100
    // >> 8 = 50.
    const HsvCase cases[] = {
        {0x80000000, {50, 0, 0}},  {0xFF000000, {99, 0, 0}}, {0x00FF0000, {0, 100, 0}},
        {0x0000FF00, {0, 0, 100}}, {0x00008000, {0, 0, 50}}, {0xFFFFFFFF, {99, 100, 100}},
        {0x010101FF, {0, 0, 0}},
    };
    for (const HsvCase& c : cases)
        EXPECT_EQ(info_hsv_percents(c.packed), c.want) << std::hex << c.packed;
}

struct ValueCase {
    int32_t value;
    int16_t unit;
    double resolution;
    const char* want;
};

TEST(InfoValue, PixelsAsIntegersOtherUnitsWithTwoDecimals)
{
    // Unit 1 passes the number through and ignores the resolution. Units 2, 3, 4 and 6 start from
    // value / resolution: 600 / 300 = 2.00, 300 / 300 x 2.54 = 2.54, 72 / 72 x 72.27 = 72.27, and
    // 144 / 72 halved is 1.00. In unit 7 the value is measured against itself, so 5 reads 100.00.
    const ValueCase cases[] = {
        {600, 1, 300.0, "600"},
        {-12, 1, 72.0, "-12"},
        {600, 2, 300.0, "2.00"},
        {300, 3, 300.0, "2.54"},
        {72, 4, 72.0, "72.27"},
        {5, 7, 72.0, "100.00"},
        {144, 6, 72.0, "1.00"},
        // 0 is its own percent reference, and a resolution of 0 divides
        // nothing: both read 0 rather than a division by 0.
        {0, 7, 72.0, "0.00"},
        {50, 2, 0.0, "0.00"},
    };
    for (const ValueCase& c : cases) {
        char text[32] = {};
        format_info_value(c.value, c.unit, c.resolution, text);
        EXPECT_STREQ(text, c.want) << c.value << " in unit " << c.unit;
    }
}

// ---- Geometry

TEST(InfoRows, TwoRowsAtTopAndBottomThreeStackedBothCentred)
{
    // Rectangles list top, left, bottom, right, so {100, 6, 124, 98} is 24 high and 92 wide. The
    // array has room for the three-row call; the two-row calls are checked in its first two
    // entries.
    OktRect rows[3];
    // 24 high, rows of 10: 4 spare, the block moves down by 2.
    info_panel_rows(OktRect{100, 6, 124, 98}, 10, 2, rows);
    EXPECT_EQ(rows[0], (OktRect{102, 6, 112, 98}));
    EXPECT_EQ(rows[1], (OktRect{112, 6, 122, 98}));
    // 36 high, three rows of 10: 6 spare, down by 3.
    info_panel_rows(OktRect{128, 26, 164, 98}, 10, 3, rows);
    EXPECT_EQ(rows[0], (OktRect{131, 26, 141, 98}));
    EXPECT_EQ(rows[1], (OktRect{141, 26, 151, 98}));
    EXPECT_EQ(rows[2], (OktRect{151, 26, 161, 98}));
    // Too low for both rows: the bounds stay, the rows overlap.
    info_panel_rows(OktRect{0, 0, 15, 50}, 10, 2, rows);
    EXPECT_EQ(rows[0], (OktRect{0, 0, 10, 50}));
    EXPECT_EQ(rows[1], (OktRect{5, 0, 15, 50}));
}

// A box, the thumbnail's width and height in that order, and the rectangle the picture should
// cover.
struct FitCase {
    OktRect box;
    int32_t tw, th;
    OktRect want;
};

TEST(InfoPreviewFit, KeepsTheThumbnailsProportionsCentred)
{
    // The smaller of the two ratios sets the scale. For 120 x 60 in 120 x 80 it is 1, which leaves
    // 80 - 60 = 20 lines, 10 above and 10 below. For 40 x 80 it is again 1, leaving 80 columns, 40
    // on either side. The empty thumbnail comes out 0 wide at the middle column, 120 / 2 = 60,
    // though still 80 high.
    const FitCase cases[] = {
        // 120 x 80 with a 120 x 60 thumbnail: the picture from 10 to 70 below the top, full width.
        {{0, 0, 80, 120}, 120, 60, {10, 0, 70, 120}},
        {{4, 4, 84, 124}, 120, 60, {14, 4, 74, 124}},
        // A tall thumbnail fills the height, centred across.
        {{0, 0, 80, 120}, 40, 80, {0, 40, 80, 80}},
        // An empty thumbnail divides by 1, not 0, and covers nothing.
        {{0, 0, 80, 120}, 0, 0, {0, 60, 80, 60}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(info_fit_thumbnail(c.box, c.tw, c.th), c.want) << c.tw << " x " << c.th;
}

// A 300-dpi printer with an 8 x 10 inch printable page on 8.5 x 11 inch
// paper, its printable page a quarter inch in on the left and a half inch
// down (paper -150, -75 in the page's dots).
InfoPrintGeometry letter_printer()
{
    InfoPrintGeometry g;
    g.vertical_resolution = g.horizontal_resolution = 300;
    g.page_height = 3000;
    g.page_width = 2400;
    // The paper's offsets count from the top left of the printable page and are negative because
    // the paper starts outside it. A position on the page becomes one on the paper by adding 150
    // and 75, as the expected rectangles below do.
    g.paper_top = -150;
    g.paper_left = -75;
    g.paper_height = 3300;
    g.paper_width = 2550;
    return g;
}

TEST(InfoLayout, FitToPageFillsThePrintableWidth)
{
    OktRect page{}, picture{};
    // 600 x 300 pixels: k = min(10 / 300, 8 / 600) = 1 / 75: 2400 x 1200 dots,
    // centred 900 dots down; the box 110 x 88: s = min(88 / 3300, 110 / 2550).
    info_layout_rects(letter_printer(), 600, 300, 72.0, true, 110, 88, page, picture);
    // The height is the tighter limit: 88 / 3300 is about 0.027 against 110 / 2550, about 0.043.
    // The paper then comes out 68 wide, and the picture is {28, 2, 60, 66}: 32 high and 64 wide,
    // still two to one.
    const double s = 88.0 / 3300;
    EXPECT_EQ(page, (OktRect{0, 0, 88, int16_t(2550 * s + 0.5)}));
    EXPECT_EQ(picture, (OktRect{int16_t((900 + 150) * s + 0.5), int16_t(75 * s + 0.5),
                                int16_t((2100 + 150) * s + 0.5), int16_t((2400 + 75) * s + 0.5)}));
}

TEST(InfoLayout, WithoutFitThePrintedSizeIsSizeOverResolutionAndCanPassThePage)
{
    // This box has the paper's own size in dots, so the scale is 1 and the expected numbers can be
    // read as dots: (3000 - 900) / 2 = 1050 down and (2400 - 450) / 2 = 975 across, plus the
    // paper's offsets.
    OktRect page{}, picture{};
    // 150 x 300 pixels at 100 ppi: 1.5 x 3 inches, 450 x 900 dots centred on the page.
    info_layout_rects(letter_printer(), 150, 300, 100.0, false, 2550, 3300, page, picture);
    EXPECT_EQ(page, (OktRect{0, 0, 3300, 2550}));
    EXPECT_EQ(picture, (OktRect{1050 + 150, 975 + 75, 1950 + 150, 1425 + 75}));
    // 3000 x 1000 at 100 ppi: 9000 dots across a page of 2400: the picture
    // starts left of the paper; the panel cuts it to the page.
    info_layout_rects(letter_printer(), 3000, 1000, 100.0, false, 255, 330, page, picture);
    // The scale is now 0.1. The picture's left edge is (2400 - 9000) / 2 = -3300 dots, or -3225
    // from the paper's edge, so it lands near -322, and the right edge near 577 against a page
    // that ends at 255. The layout leaves the overhang in its result.
    EXPECT_EQ(page, (OktRect{0, 0, 330, 255}));
    EXPECT_LT(picture.left, page.left);
    EXPECT_GT(picture.right, page.right);
}

TEST(InfoLayout, AnyZeroSizeGivesEmptyRectangles)
{
    // One row names an input and holds a function that zeroes it. The lambdas capture nothing, so
    // they convert to plain function pointers and reach the inputs through the reference
    // parameters.
    struct Zero {
        const char* what;
        void (*spoil)(InfoPrintGeometry&, int32_t& w, int32_t& h, double& res, int32_t& bw);
    };
    const Zero zeros[] = {
        {"vertical resolution",
         [](InfoPrintGeometry& g, int32_t&, int32_t&, double&, int32_t&) { g.vertical_resolution = 0; }},
        {"horizontal resolution",
         [](InfoPrintGeometry& g, int32_t&, int32_t&, double&, int32_t&) { g.horizontal_resolution = 0; }},
        {"page", [](InfoPrintGeometry& g, int32_t&, int32_t&, double&, int32_t&) { g.page_width = 0; }},
        {"paper", [](InfoPrintGeometry& g, int32_t&, int32_t&, double&, int32_t&) { g.paper_height = 0; }},
        {"picture width", [](InfoPrintGeometry&, int32_t& w, int32_t&, double&, int32_t&) { w = 0; }},
        {"picture height", [](InfoPrintGeometry&, int32_t&, int32_t& h, double&, int32_t&) { h = 0; }},
        {"resolution", [](InfoPrintGeometry&, int32_t&, int32_t&, double& r, int32_t&) { r = 0; }},
        {"box", [](InfoPrintGeometry&, int32_t&, int32_t&, double&, int32_t& bw) { bw = 0; }},
    };
    for (const Zero& z : zeros) {
        InfoPrintGeometry g = letter_printer();
        // The inputs start afresh and valid on every pass, so the one that spoil zeroes is the
        // sole reason for an empty result.
        int32_t w = 600, h = 300, bw = 110;
        double res = 72.0;
        z.spoil(g, w, h, res, bw);
        // Both start as something other than OktRect{}, so a call that returned without writing
        // its results would fail the checks.
        OktRect page{1, 1, 1, 1}, picture{1, 1, 1, 1};
        // The resolution divides only without fit to page.
        info_layout_rects(g, w, h, res, false, bw, 88, page, picture);
        EXPECT_EQ(page, OktRect{}) << z.what;
        EXPECT_EQ(picture, OktRect{}) << z.what;
    }
}

// ---- Printing without a printer

TEST(PrintFindPlate, FirstSquareResolutionNotBelowElseTheLast)
{
    OktPrGeneralBlock reply;
    reply.resolution_count = 4;
    reply.resolutions[0] = {72, 72};
    reply.resolutions[1] = {300, 150};
    // This entry is not square, so a request for 150 passes over it, although both of its numbers
    // are high enough, and settles on index 2. The search goes in list order, and an equal
    // resolution counts as not below: 72 finds index 0 and 300 finds index 2.
    reply.resolutions[2] = {300, 300};
    reply.resolutions[3] = {600, 600};
    EXPECT_EQ(find_printer_resolution(72.0, reply), 0);
    EXPECT_EQ(find_printer_resolution(150.0, reply), 2);
    EXPECT_EQ(find_printer_resolution(300.0, reply), 2);
    EXPECT_EQ(find_printer_resolution(301.0, reply), 3);
    // No entry reaches 1200, so the last one, index 3, stands in. An empty list has no last entry
    // and gives -1 instead.
    EXPECT_EQ(find_printer_resolution(1200.0, reply), 3);
    reply.resolution_count = 0;
    EXPECT_EQ(find_printer_resolution(72.0, reply), -1);
    // A count past the records the reply holds reads no further than them.
    reply.resolution_count = 1000;
    // With 5000 above the listed resolutions the search falls through to the last entry, which
    // must be the last one the array can hold and not index 999.
    EXPECT_EQ(find_printer_resolution(5000.0, reply), kOktPrMaxResolutions - 1);
}

// ---- The published values

class InfoValuesTest : public testing::Test {
  protected:
    // The published values are global to the program, so they are put back both before and after a
    // test; otherwise the outcome would depend on the order in which tests run.
    void SetUp() override { reset_info_box(); }
    void TearDown() override
    {
        // The registry was given raw pointers to these controls. They are taken out here, before
        // bound_ is destroyed with the fixture, or the registry would keep pointers to freed
        // objects.
        for (auto& [state, object] : bound_)
            unregister_state_object(state, object.get());
        reset_info_box();
        current_tool = saved_tool_;
    }
    // Registers a logging control for a state number and returns it for inspection. bound_ owns
    // the control; the returned pointer stays good when the vector grows, since only the
    // unique_ptr moves and not the object it points to.
    LoggingControl* bind(int16_t state, const std::string& name)
    {
        auto object = std::make_unique<LoggingControl>(log_, name);
        LoggingControl* raw = object.get();
        register_state_object(state, raw);
        bound_.emplace_back(state, std::move(object));
        return raw;
    }
    // The bound controls share this log, so its order is the order of redraws across them. It is
    // declared before bound_ and is therefore destroyed after the controls that write to it.
    std::vector<std::string> log_;
    std::vector<std::pair<int16_t, std::unique_ptr<LoggingControl>>> bound_;
    // Read when the fixture is constructed. gtest builds a new fixture for each test, so this is
    // the tool from before the test body changes it.
    int16_t saved_tool_ = current_tool;
};

TEST_F(InfoValuesTest, StartAtZeroAndStoreWhatIsPublished)
{
    EXPECT_EQ(get_info_point(), (OktPoint{0, 0}));
    EXPECT_EQ(get_info_rect(), InfoRect{});
    EXPECT_EQ(get_info_mode(), kInfoModeActual);
    EXPECT_EQ(get_info_preview_kind(), kInfoPreviewCanvas);
    // A negative coordinate is stored as it is, neither clamped nor refused.
    set_info_point(OktPoint{-3, 40});
    set_info_rect(OktPoint{1, 2}, OktPoint{30, 40});
    EXPECT_EQ(get_info_point(), (OktPoint{-3, 40}));
    EXPECT_EQ(get_info_rect(), (InfoRect{{1, 2}, {30, 40}}));
}

TEST_F(InfoValuesTest, ModeChangeRedrawsTheRgbPanelOnlyWhenItChanges)
{
    bind(kInfoBRState, "br");
    // The preview is bound so that a redraw of it would turn up in the log; the expected entries
    // name br alone.
    bind(kInfoPreviewState, "preview");
    set_info_mode(kInfoModeActual);
    EXPECT_TRUE(log_.empty()) << "the same mode does nothing";
    set_info_mode(kInfoModeHex);
    EXPECT_EQ(get_info_mode(), kInfoModeHex);
    EXPECT_EQ(log_, (std::vector<std::string>{"br redraw now"}));
    // Emptied so that the last check speaks for the refused modes only.
    log_.clear();
    for (int16_t bad : {int16_t(-1), int16_t(3)}) {
        set_info_mode(bad);
        EXPECT_EQ(get_info_mode(), kInfoModeHex) << bad;
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(InfoValuesTest, PreviewKindAlwaysRedrawsThePreview)
{
    bind(kInfoPreviewState, "preview");
    // Canvas is already the starting kind, and the call still counts as a redraw, unlike setting
    // an unchanged mode. The refused kind 2 adds nothing, so three calls leave two log entries.
    set_info_preview_kind(kInfoPreviewCanvas);
    set_info_preview_kind(kInfoPreviewLayout);
    EXPECT_EQ(get_info_preview_kind(), kInfoPreviewLayout);
    set_info_preview_kind(2);
    EXPECT_EQ(get_info_preview_kind(), kInfoPreviewLayout);
    EXPECT_EQ(log_, (std::vector<std::string>{"preview redraw now", "preview redraw now"}));
}

TEST_F(InfoValuesTest, RefreshSwapsTheIconsOnTheColourToolAndRedrawsThePanels)
{
    std::vector<LoggingControl*> icons;
    // The checks below use this order as indices: 0 HSV, 1 RGB, 2 BR, 3 TL.
    for (int16_t state : {kInfoHSVIconState, kInfoRGBIconState, kInfoBRIconState, kInfoTLIconState})
        icons.push_back(bind(state, "icon " + std::to_string(state)));
    // The panels' state numbers are consecutive, so a plain loop binds the six of them, and the
    // log must list them in rising order.
    for (int16_t state = kInfoPreviewState; state <= kInfoBRState; ++state)
        bind(state, "panel " + std::to_string(state));

    // Without card 37 in the table nothing happens.
    const std::vector<score_card_object*> saved_table = g_palette_table;
    // A table of kInfoPaletteCard entries ends one index short of that card, so this covers a
    // lookup past the end of the table and not merely a null entry.
    g_palette_table.assign(size_t(kInfoPaletteCard), nullptr);
    current_tool = kInfoColorTool;
    info_refresh_for_tool();
    EXPECT_TRUE(log_.empty());
    for (LoggingControl* icon : icons)
        EXPECT_EQ(icon->state, 0);

    const uint8_t title[] = {4, 'I', 'n', 'f', 'o'};
    // A bare card is enough: the refresh has to find an entry at this index before it touches the
    // icons and panels. The title is a counted string, hence the leading 4.
    score_card_object card(1, 0, nullptr, OktRect{0, 0, 16, 200}, title, 0, title);
    set_palette_table_card(kInfoPaletteCard, &card);
    info_refresh_for_tool();
    // State 0 marks an icon as shown and kChildKeeps as hidden. The colour tool shows the HSV and
    // RGB icons in place of BR and TL; any change of tool has to flip both pairs together, or
    // icons of the two sets would show at once.
    EXPECT_EQ(icons[0]->state, 0) << "HSV shown";
    EXPECT_EQ(icons[1]->state, 0) << "RGB shown";
    EXPECT_EQ(icons[2]->state, score_card_object::kChildKeeps) << "BR hidden";
    EXPECT_EQ(icons[3]->state, score_card_object::kChildKeeps) << "TL hidden";
    EXPECT_EQ(log_, (std::vector<std::string>{"panel 359 redraw now", "panel 360 redraw now",
                                              "panel 361 redraw now", "panel 362 redraw now",
                                              "panel 363 redraw now", "panel 364 redraw now"}));
    current_tool = 1;
    info_refresh_for_tool();
    EXPECT_EQ(icons[0]->state, score_card_object::kChildKeeps);
    EXPECT_EQ(icons[1]->state, score_card_object::kChildKeeps);
    EXPECT_EQ(icons[2]->state, 0);
    EXPECT_EQ(icons[3]->state, 0);
    // The table holds the address of the local card, so the saved table has to be back before this
    // function returns.
    g_palette_table = saved_table;
}

// The Info commands through the dispatcher, and the enable rules that check
// their menu items.
TEST_F(InfoValuesTest, CommandsSetTheModeAndThePreviewKind)
{
    bind_info_box_commands();
    bind(kInfoBRState, "br");
    bind(kInfoPreviewState, "preview");
    struct Step {
        const char* command;
        int16_t mode, kind;
    };
    // The steps build on one another: a mode command must leave the preview kind alone and the
    // other way round. Info Layout Preview, for one, is expected to keep the hex mode set just
    // before it.
    const Step steps[] = {
        {"Info Percentage", kInfoModePercentage, kInfoPreviewCanvas},
        {"Info Hex", kInfoModeHex, kInfoPreviewCanvas},
        {"Info Layout Preview", kInfoModeHex, kInfoPreviewLayout},
        {"Info Actual", kInfoModeActual, kInfoPreviewLayout},
        {"Info Canvas Preview", kInfoModeActual, kInfoPreviewCanvas},
    };
    for (const Step& step : steps) {
        // The dispatcher looks commands up by counted string, so the C literal is converted first.
        uint8_t name[64];
        cstr_to_pstr(step.command, name);
        dispatch_named_command(name, nullptr, 0, 0);
        EXPECT_EQ(get_info_mode(), step.mode) << step.command;
        EXPECT_EQ(get_info_preview_kind(), step.kind) << step.command;
        // A menu item's rule number is a base plus the mode's value. Exactly one mode item may
        // answer 1, or the menu would show two checks or none.
        for (int16_t m = kInfoModeActual; m <= kInfoModeHex; ++m)
            EXPECT_EQ(command_enable_rule(kInfoModeItemState + m), m == step.mode ? 1 : 0) << step.command;
        for (int16_t k = kInfoPreviewCanvas; k <= kInfoPreviewLayout; ++k)
            EXPECT_EQ(command_enable_rule(kInfoPreviewItemState + k), k == step.kind ? 1 : 0) << step.command;
    }
    // Each step changes one value and gives one redraw of the panel that depends on it. Asking the
    // enable rules in between adds no entry.
    EXPECT_EQ(log_, (std::vector<std::string>{"br redraw now", "br redraw now", "preview redraw now",
                                              "br redraw now", "preview redraw now"}));
    // Command routines and dispatch services are global, so they are cleared for the tests that
    // follow.
    reset_command_routines();
    reset_dispatch_services();
}

// ---- Panels over a document

constexpr uint32_t kPaper = 0x00FFFFFF;
// The three colour bytes differ from one another, so swapped channels would show up. Comparisons
// mask with 0xFFFFFF to leave the top byte out.
constexpr uint32_t kCanvasColor = 0x00336699;

// Draws the panels into an offscreen port over a document from the layer stack fixture. The front
// document, the preferences' unit and the current tool are globals, which SetUp saves or resets
// and TearDown puts back.
class InfoPanelsTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_compositor_buffers());
        reset_info_box();
        saved_prefs_unit_ = general_prefs().new_document_unit;
        saved_tool_ = current_tool;
    }
    void TearDown() override
    {
        // The global refers to the base class's document, so it is cleared before the base class
        // tears down.
        g_front_document = nullptr;
        general_prefs().new_document_unit = saved_prefs_unit_;
        current_tool = saved_tool_;
        reset_info_box();
        LayerStackTest::TearDown();
    }
    // Makes a document of one flat colour and puts it in front. The resolution is in pixels per
    // inch; resolution_unit decides only how it is shown, with 2 giving pixels per centimetre in
    // the rows test below.
    void open_document(int16_t height, int16_t width, float resolution = 300.0f, int16_t resolution_unit = 1)
    {
        make_document(height, width, [](int32_t, int32_t) { return kCanvasColor; });
        document_->resolution = resolution;
        document_->unit_codes[2] = resolution_unit;
        // A failed ASSERT returns from this helper and not from the test, which would then go on
        // without a front document.
        ASSERT_NE(document_->thumbnail_cache, nullptr);
        g_front_document = document_;
    }
    // A panel object over `bounds`.
    std::unique_ptr<LoggingControl> panel(const OktRect& bounds)
    {
        auto object = std::make_unique<LoggingControl>(log_, "panel");
        // Both rectangles are set because a panel object carries the two separately; here they
        // agree, so the panel covers exactly the bounds given.
        object->bounds = object->draw_rect = bounds;
        return object;
    }
    std::vector<std::string> log_;
    // These defaults matter when SetUp stops at its ASSERT before saving anything: gtest still
    // runs TearDown, which then writes them back.
    int16_t saved_prefs_unit_ = 1;
    int16_t saved_tool_ = 1;
};

TEST_F(InfoPanelsTest, DocumentRowsInPixels)
{
    open_document(40, 60);
    InfoDocinfoRows rows;
    // Width takes rows 0 to 2 and height rows 3 to 5, each as label, value and size in pixels;
    // rows 6 and 7 are the label and value of the resolution.
    info_docinfo_rows(*document_, kUnitPixels, rows);
    const std::string pixels = list_string(6, 1);
    // Without this check a missing string would go unnoticed, as it would be empty on both sides
    // of the comparisons below.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(text_of(rows.rows[0]), list_string(6, 9));
    EXPECT_EQ(text_of(rows.rows[1]), "60 " + pixels);
    EXPECT_EQ(text_of(rows.rows[2]), "") << "row 3 stays empty with pixels";
    EXPECT_EQ(text_of(rows.rows[3]), list_string(6, 10));
    EXPECT_EQ(text_of(rows.rows[4]), "40 " + pixels);
    EXPECT_EQ(text_of(rows.rows[5]), "") << "row 6 stays empty with pixels";
    EXPECT_EQ(text_of(rows.rows[6]), list_string(6, 11));
    EXPECT_EQ(text_of(rows.rows[7]), "300.0 " + list_string(6, 12));
}

TEST_F(InfoPanelsTest, DocumentRowsInInchesAndAResolutionInCentimetres)
{
    open_document(150, 600, 300.0f, 2);
    InfoDocinfoRows rows;
    info_docinfo_rows(*document_, kUnitInches, rows);
    const std::string pixels = list_string(6, 1);
    // 600 / 300 = 2.00 and 150 / 300 = 0.50. With a unit other than pixels the third row of a
    // group is filled with the pixel count in brackets. The resolution becomes 300 / 2.54 = 118.1
    // per centimetre.
    EXPECT_EQ(text_of(rows.rows[1]), "2.00 " + list_string(6, 2));
    EXPECT_EQ(text_of(rows.rows[2]), "(600 " + pixels + ")");
    EXPECT_EQ(text_of(rows.rows[4]), "0.50 " + list_string(6, 2));
    EXPECT_EQ(text_of(rows.rows[5]), "(150 " + pixels + ")");
    EXPECT_EQ(text_of(rows.rows[7]), "118.1 " + list_string(6, 13));
}

TEST_F(InfoPanelsTest, NullObjectsAndNoDocumentAreRefused)
{
    for (bool (*draw)(palette_obj*) :
         {draw_info_preview, draw_info_docinfo, draw_info_xy, draw_info_wh, draw_info_tl, draw_info_br})
        EXPECT_FALSE(draw(nullptr));
    // The port is open so that any stray drawing would change a pixel. Without a document this
    // panel reports false, whereas the preview and the point panel draw something and report true.
    offscreen_test::OffscreenPort port(60, 100, kPaper);
    const auto object = panel(OktRect{0, 0, 60, 100});
    EXPECT_FALSE(draw_info_docinfo(object.get()));
    EXPECT_EQ(port.pixels(), std::vector<uint32_t>(60 * 100, kPaper)) << "no document, no document panel";
}

TEST_F(InfoPanelsTest, PreviewWithoutDocumentIsGreyFramedBlack)
{
    offscreen_test::OffscreenPort port(100, 140, kPaper);
    const auto object = panel(OktRect{10, 10, 90, 130});
    EXPECT_TRUE(draw_info_preview(object.get()));
    // at() takes x and then y, while rectangles list top before left. Right and bottom are
    // exclusive, so the frame's last pixel is (129, 89), and (9, 9) and (130, 90) just outside
    // must stay paper.
    EXPECT_EQ(port.at(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(port.at(129, 89) & 0xFFFFFF, 0u);
    EXPECT_EQ(port.at(60, 50) & 0xFFFFFF, kInfoPreviewGrey);
    EXPECT_EQ(port.at(9, 9) & 0xFFFFFF, kPaper);
    EXPECT_EQ(port.at(130, 90) & 0xFFFFFF, kPaper);
}

// A 240 x 120 document in a 120 x 80 box: a 120 x 60 thumbnail, drawn from
// 10 to 70 below the box's top over its whole width, framed black.
TEST_F(InfoPanelsTest, CanvasPreviewCentresTheThumbnail)
{
    open_document(120, 240);
    offscreen_test::OffscreenPort port(100, 140, kPaper);
    const auto object = panel(OktRect{0, 0, 80, 120});
    EXPECT_TRUE(draw_info_preview(object.get()));
    for (int x = 0; x < 120; x += 7) {
        EXPECT_EQ(port.at(x, 9) & 0xFFFFFF, kPaper) << x;
        EXPECT_EQ(port.at(x, 10) & 0xFFFFFF, 0u) << x;
        EXPECT_EQ(port.at(x, 69) & 0xFFFFFF, 0u) << x;
        EXPECT_EQ(port.at(x, 70) & 0xFFFFFF, kPaper) << x;
    }
    // The samples start one pixel in to stay clear of the frame. ASSERT stops at the first wrong
    // pixel instead of reporting hundreds.
    for (int y = 11; y < 69; y += 5)
        for (int x = 1; x < 119; x += 9)
            ASSERT_EQ(port.at(x, y) & 0xFFFFFF, kCanvasColor) << x << "," << y;
}

// Without a printer the layout gives empty rectangles: nothing is drawn.
TEST_F(InfoPanelsTest, LayoutPreviewIsEmptyWithoutAPrinter)
{
    OktPrTestPrinter printer;
    printer.refuses = true;
    OktPrSetTestPrinter(&printer);
    open_document(120, 240);
    set_info_preview_kind(kInfoPreviewLayout);
    offscreen_test::OffscreenPort port(100, 140, kPaper);
    const auto object = panel(OktRect{0, 0, 80, 120});
    // Filled beforehand, so the empty result must have been written by the call.
    OktRect page{1, 1, 2, 2}, picture{1, 1, 2, 2};
    info_page_layout(object.get(), page, picture);
    EXPECT_EQ(page, OktRect{});
    EXPECT_EQ(picture, OktRect{});
    EXPECT_NE(OktPrError(), 0) << "the printer failed to open";
    EXPECT_TRUE(draw_info_preview(object.get()));
    EXPECT_EQ(port.pixels(), std::vector<uint32_t>(100 * 140, kPaper));
    // The printer is a local object, so the global pointer to it has to go before the test
    // returns.
    OktPrSetTestPrinter(nullptr);
}

// A 600-dpi printer of 8 x 10 inch pages on 8.5 x 11 inch paper that also
// offers 150 and 300 dpi: a 250-ppi document takes 300, the first square
// resolution not below its own. The printer opened for the layout is closed
// again each time.
TEST_F(InfoPanelsTest, LayoutWithAPrinterTakesItsResolutionAndClosesIt)
{
    OktPrTestPrinter printer;
    printer.defaults.vertical_resolution = printer.defaults.horizontal_resolution = 600;
    // The same sheet as letter_printer, in 600-dpi dots: 6000 x 4800 is 10 x 8 inches, and the
    // paper spans 6600 x 5100 dots with its offsets doubled to -300 and -150. After the change to
    // 300 dpi the numbers must match that geometry.
    printer.defaults.page = OktRect{0, 0, 6000, 4800};
    printer.defaults.paper = OktRect{-300, -150, 6300, 4950};
    printer.resolution_count = 3;
    printer.resolutions[0] = {150, 150};
    printer.resolutions[1] = {300, 300};
    printer.resolutions[2] = {600, 600};
    OktPrSetTestPrinter(&printer);
    // The print record is global. Dropping it makes the layout start from this printer's defaults
    // and not from a record left by earlier code.
    OktDisposeHandle(print_record);
    print_record = nullptr;
    open_document(120, 240, 250.0f);
    const auto object = panel(OktRect{0, 0, 88, 110});
    // At 300 dpi as for the 600 x 300 document above: fit to page gives
    // 2400 x 1200 dots centred 900 dots down.
    const double s = 88.0 / 3300;
    const OktRect want_page{0, 0, 88, int16_t(2550 * s + 0.5)};
    const OktRect want_picture{int16_t((900 + 150) * s + 0.5), int16_t(75 * s + 0.5),
                               int16_t((2100 + 150) * s + 0.5), int16_t((2400 + 75) * s + 0.5)};
    // The first call finds no print record and the second finds the one just made. Both must give
    // the same layout, with one open and one close per call.
    for (int call = 1; call <= 2; ++call) {
        OktRect page{}, picture{};
        info_page_layout(object.get(), page, picture);
        EXPECT_EQ(page, want_page) << call;
        EXPECT_EQ(picture, want_picture) << call;
        EXPECT_EQ(printer.opens, call);
        EXPECT_EQ(printer.closes, call);
        ASSERT_NE(print_record, nullptr);
        // The defaults said 600; the record must now hold the resolution that was chosen, since
        // the dots of the layout are counted in it.
        EXPECT_EQ(reinterpret_cast<OktPrintRecord*>(*print_record)->vertical_resolution, 300);
    }

    // Drawn: the paper grey, centred across the box, the picture in it.
    set_info_preview_kind(kInfoPreviewLayout);
    offscreen_test::OffscreenPort port(88, 110, kPaper);
    EXPECT_TRUE(draw_info_preview(object.get()));
    // The layout starts the paper at column 0 and drawing shifts it to the middle: (110 - 68) / 2
    // = 21. The same shift has to be added to the picture's columns.
    const int dx = (110 - want_page.right) / 2;
    EXPECT_EQ(port.at(dx - 1, 40) & 0xFFFFFF, kPaper);
    EXPECT_EQ(port.at(dx, 40) & 0xFFFFFF, 0u) << "the paper's frame";
    EXPECT_EQ(port.at(dx + 1, 10) & 0xFFFFFF, kInfoPreviewGrey);
    EXPECT_EQ(port.at(dx + want_picture.left, want_picture.top) & 0xFFFFFF, 0u) << "the picture's frame";
    EXPECT_EQ(port.at(dx + (want_picture.left + want_picture.right) / 2,
                      (want_picture.top + want_picture.bottom) / 2) &
                  0xFFFFFF,
              kCanvasColor);
    EXPECT_EQ(printer.opens, printer.closes);

    OktPrSetTestPrinter(nullptr);
    // The record was set up for the test printer, so it is dropped to keep later tests from
    // inheriting its resolution.
    OktDisposeHandle(print_record);
    print_record = nullptr;
}

// Ink in the part of a row right of the label and its separator.
bool value_ink(const offscreen_test::OffscreenPort& port, const OktRect& row, int from)
{
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = from; x < row.right; ++x)
            if ((port.at(x, y) & 0xFFFFFF) != kPaper)
                return true;
    return false;
}

TEST_F(InfoPanelsTest, PointValuesHideUnderToolTwentyFourAndWithoutDocument)
{
    // The label is a counted string, one byte of length and a W. The hex escape ends before the W
    // because W is not a hex digit.
    const LabelExtent e = measure_label_text(reinterpret_cast<const uint8_t*>("\x01W"), kInfoLabelSizeKind);
    const OktRect bounds{0, 0, 40, 100};
    OktRect rows[2];
    info_panel_rows(bounds, int16_t(e.height - 3), 2, rows);
    // First column right of the label and its separator. It has to follow the panel's own spacing;
    // any smaller, and the separator's ink would pass for a value.
    const int value_left = e.width + 1 + 6 + 1;
    set_info_point(OktPoint{12, 345});
    struct Case {
        bool document;
        int16_t tool;
        bool values;
    };
    for (const Case c : {Case{true, 1, true}, Case{true, kInfoNoPointTool, false}, Case{false, 1, false}}) {
        g_front_document = nullptr;
        // The document is made once and used again by later cases. In the third it still exists
        // but is not in front, so what hides the values is the missing front document.
        if (c.document && document_ == nullptr)
            open_document(20, 20);
        g_front_document = c.document ? document_ : nullptr;
        current_tool = c.tool;
        offscreen_test::OffscreenPort port(40, 100, kPaper);
        const auto object = panel(bounds);
        EXPECT_TRUE(draw_info_xy(object.get()));
        for (const OktRect& row : rows) {
            // This rectangle ends at value_left, so it tests the label's part alone: the label
            // must be drawn even when the value is hidden.
            EXPECT_TRUE(value_ink(port, OktRect{row.top, 0, row.bottom, int16_t(value_left)}, 0))
                << "label and separator, tool " << c.tool;
            EXPECT_EQ(value_ink(port, row, value_left), c.values) << "tool " << c.tool;
        }
    }
}

TEST_F(InfoPanelsTest, RectangleValuesShowOnlyForTheRectangleTools)
{
    open_document(20, 20);
    set_info_rect(OktPoint{5, 6}, OktPoint{50, 60});
    const LabelExtent e = measure_label_text(reinterpret_cast<const uint8_t*>("\x01W"), kInfoLabelSizeKind);
    const OktRect bounds{0, 0, 40, 100};
    OktRect rows[2];
    info_panel_rows(bounds, int16_t(e.height - 3), 2, rows);
    const int value_left = e.width + 1 + 6 + 1;
    for (int16_t tool = 1; tool <= 25; ++tool) {
        // The colour tool replaces the two rows with three, which the next test covers.
        if (tool == kInfoColorTool)
            continue;
        current_tool = tool;
        for (bool (*draw)(palette_obj*) : {draw_info_wh, draw_info_tl, draw_info_br}) {
            offscreen_test::OffscreenPort port(40, 100, kPaper);
            const auto object = panel(bounds);
            EXPECT_TRUE(draw(object.get()));
            // Ties the drawing of three panels to one predicate. The fixed tool numbers after the
            // loop then pin the predicate itself, since the loop would also pass if both were
            // wrong in the same way.
            EXPECT_EQ(value_ink(port, rows[0], value_left), info_tool_shows_rect(tool)) << "tool " << tool;
        }
    }
    EXPECT_TRUE(info_tool_shows_rect(2) && info_tool_shows_rect(3) && info_tool_shows_rect(4) &&
                info_tool_shows_rect(7) && info_tool_shows_rect(8) && info_tool_shows_rect(11) &&
                info_tool_shows_rect(12));
    EXPECT_FALSE(info_tool_shows_rect(1) || info_tool_shows_rect(5) || info_tool_shows_rect(9) ||
                 info_tool_shows_rect(19));
}

// The colour tool's corners: three rows each, drawn with or without a document.
TEST_F(InfoPanelsTest, ColourToolShowsThreeRowsAlways)
{
    // No document is opened here, so the values must come from somewhere other than the front
    // document, and the tool alone brings them up.
    current_tool = kInfoColorTool;
    const LabelExtent e = measure_label_text(reinterpret_cast<const uint8_t*>("\x01W"), kInfoLabelSizeKind);
    const OktRect bounds{0, 0, 40, 100};
    OktRect rows[3];
    info_panel_rows(bounds, int16_t(e.height - 3), 3, rows);
    const int value_left = e.width + 1 + 6 + 1;
    for (bool (*draw)(palette_obj*) : {draw_info_tl, draw_info_br}) {
        offscreen_test::OffscreenPort port(40, 100, kPaper);
        const auto object = panel(bounds);
        EXPECT_TRUE(draw(object.get()));
        for (const OktRect& row : rows)
            EXPECT_TRUE(value_ink(port, row, value_left));
    }
}

} // namespace
} // namespace info_box_test
