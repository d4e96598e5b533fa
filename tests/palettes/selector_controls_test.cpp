// The script selector's cells, the drop-down slider's keys, the colour
// selectors' swatches and the colour-set entries they read.
#include "tests/palettes/drop_down_fixture.h"

#include <memory>
#include <typeinfo>
#include <vector>

#include "color/current_colors.h"
#include "palettes/color_selector.h"
#include "palettes/color_selector_services.h"
#include "palettes/drop_down_internal.h"
#include "palettes/quickdraw_rect_object.h"
#include "platform/okt_events.h"
#include "platform/okt_lists.h"
#include "platform/okt_memory.h"
#include "script/palette_commands.h"
#include "script/player_controls.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shapes/vector/shape_colors.h"
#include "shell/dialog_slider.h"
#include "tests/palettes/stored_object.h"

using namespace drop_down_fixture;

namespace {

// ---- The colour selectors

class SelectorWindowTest : public DropDownTest {
  protected:
    // The window's content is 60 high and 200 wide and starts at 300 across and 200 down on the
    // screen. Tests that compare popup positions add these offsets to their local rectangles.
    void SetUp() override
    {
        DropDownTest::SetUp();
        const OktRect bounds{200, 300, 260, 500};
        const uint8_t title[1] = {0};
        window_ = OktNewCWindow(nullptr, &bounds, title, true, kOktPlainBoxProc, nullptr, false, 0);
        ASSERT_NE(window_, nullptr);
    }
    // The window goes before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override
    {
        OktDisposeWindow(window_);
        DropDownTest::TearDown();
    }
    // Takes the horizontal coordinate first, unlike the rectangles, which are written top, left,
    // bottom, right. The mask drops the top byte so that results compare with plain 0xRRGGBB
    // values.
    uint32_t at(int16_t h, int16_t v) const { return OktHeadlessWindowPixels(window_).at(h, v) & 0xFFFFFF; }

    OktWindowRecord* window_ = nullptr;
};

// The area is 20 high, so the square takes columns 20 to 39 and the button runs on to column 79,
// the last one inside the right edge 80.
TEST_F(SelectorWindowTest, TheSwatchShowsTheColourInAFramedSquareBesideTheButton)
{
    set_selected_shapes_stroke_color(0x123456);
    CShapeStrokeColorSelector selector;
    const OktRect area{10, 20, 30, 80};
    selector.Draw(window_, area);
    EXPECT_EQ(selector.box(), area);
    EXPECT_EQ(at(30, 20), 0x123456u); // inside the 20 x 20 square
    EXPECT_EQ(at(20, 10), 0x7F9DB9u); // its frame
    EXPECT_EQ(at(39, 20), 0x7F9DB9u); // its right edge, shared with the button
    EXPECT_EQ(at(79, 20), 0x7F9DB9u); // the button's frame
    EXPECT_NE(at(60, 20), 0x123456u); // the button is no swatch
    // The same selector is drawn again without being told of the change, so Draw has to fetch the
    // current colour each time instead of keeping the one it first showed.
    set_selected_shapes_stroke_color(0xABCDEF);
    selector.Draw(window_, area);
    EXPECT_EQ(at(30, 20), 0xABCDEFu);
}

TEST_F(SelectorWindowTest, AnEmptyColourSetOpensAListWithoutCells)
{
    CColorSelector selector;
    // Filled with nine letters beforehand, so that the length 0 checked below shows the call
    // really emptied it. The call still returns true for a point inside the area.
    CountedString name{9, 'l', 'e', 'f', 't', ' ', 'o', 'v', 'e', 'r'};
    EXPECT_TRUE(selector.ItemNameAt(OktRect{10, 20, 30, 80}, OktPoint{15, 25}, name));
    EXPECT_EQ(name[0], 0);
    ASSERT_TRUE(selector.Click(window_, OktRect{10, 20, 30, 80}, OktPoint{15, 25}, 0, 0));
    EXPECT_TRUE(selector.list_shown());
    EXPECT_EQ(selector.cell_count(), 0);
    ASSERT_NE(selector.list(), nullptr);
    // Below the area's global rectangle (the window's content starts at 300, 200).
    EXPECT_EQ(popup_rect().top, 200 + 30 + 3);
    EXPECT_EQ(popup_rect().left, 300 + 20 + 3);
    // The colour view's list: 6 rows of 21 and a column of 170.
    EXPECT_EQ(selector.list_rect(), (OktRect{4, 4, 130, 174}));
    // The point is inside the list rectangle, but there is no cell under it, so the answer is -1
    // and not 0.
    EXPECT_EQ(selector.CellAt(OktPoint{10, 10}), -1);
    OktEventRecord click;
    click.what = kOktMouseDown;
    click.where = OktPoint{10, 10};
    // The qualified name runs the base class's version that takes an event, without virtual
    // dispatch. A click that hits no cell must leave the colour at 0 and the popup open.
    selector.CDropDownListControl::Click(&click);
    EXPECT_EQ(selector.color(), 0u);
    EXPECT_TRUE(popup_window->visible);
}

TEST_F(SelectorWindowTest, TheTextSwatchShowsTheCurrentColourWithoutATextLayer)
{
    // The slots are set up before a colour is stored in one; Draw then falls back on that stored
    // colour.
    init_color_slots();
    store_slot_color(true, 0x336699);
    CTextColorSelector selector;
    selector.Draw(window_, OktRect{10, 20, 30, 80});
    EXPECT_EQ(at(30, 20), 0x336699u);
}

TEST_F(SelectorWindowTest, AreasOfTheColourStatesHostTheirSelectors)
{
    // Stores an object with an empty first string and the same state name in the three that
    // follow. The calls below differ only in that name, so it alone decides which selector becomes
    // the object's buddy.
    const auto hosted = [](const char* state) {
        stored::Bytes b = stored::header(22, kQuickdrawRectObject, kObjClickable, OktRect{20, 10, 40, 110});
        b.s16(-1).counted("", 64).counted(state, 64).counted(state, 64).counted(state, 64);
        return stored::read<quickdraw_rect_object>(b);
    };
    EXPECT_NE(dynamic_cast<CGridVerticalColorSelector*>(hosted("Grid Vertical Color")->buddy), nullptr);
    EXPECT_NE(dynamic_cast<CShapeDefaultFillColorSelector*>(hosted("PB Default Shape Fill Color")->buddy),
              nullptr);
    EXPECT_NE(dynamic_cast<CTextColorSelector*>(hosted("PB Text Color Selector")->buddy), nullptr);
    // Kept in a local because the reference to its buddy is used in later statements, while the
    // objects above last only to the end of their own expression.
    const auto bucket = hosted("Color Bucket Tool");
    const auto& bucket_selector = *bucket->buddy;
    // Compares the exact type, since a dynamic_cast would also accept a class derived from
    // CColorSelector.
    EXPECT_EQ(typeid(bucket_selector), typeid(CColorSelector));
    // A state name that stands for no colour gets no selector at all.
    EXPECT_EQ(hosted("Current Script")->buddy, nullptr);
}

// ---- The drop-down slider

TEST_F(SelectorWindowTest, TheSliderOpensAtThePointAndItsArrowKeysStopAtItsLimits)
{
    // Fixed-point numbers carry 16 fraction bits, so this is 9.0 in a range from 0 to 10 with a
    // step of 3. The slider is given the address of this variable, and the key presses below show
    // up in it directly.
    OktFixed value = 9 << 16;
    DialogSlider* slider = slider_new(OktRect{1, 0, 13, 100}, 0, 10 << 16, &value, window_, nullptr, "",
                                      nullptr, 3 << 16, false);
    ASSERT_NE(slider, nullptr);
    CDropDownSliderControl control(slider, nullptr);
    // The point is vertical first, so the popup's top left corner is at 300 down and 400 across.
    // Its size is that of the slider's rectangle, 12 by 100.
    control.PopUp(OktPoint{300, 400});
    EXPECT_TRUE(popup_window->visible);
    EXPECT_EQ(popup_rect(), (OktRect{300, 400, 312, 500}));
    EXPECT_EQ(slider->window, popup_window);
    EXPECT_EQ(drop_down_shown_control(), &control);

    struct Case {
        uint32_t message;
        bool taken;
        OktFixed value;
    };
    // The cases run in order on one value, each starting where the last one ended: 9 + 3 = 12 is
    // held to 10, then 10 - 3 gives 7, 4 and 1, and 1 - 3 = -2 is held to 0. An arrow key counts
    // as taken even when the value cannot move. Reordering the rows changes the expected values.
    const Case cases[] = {
        {0x7C1D, true, 10 << 16}, // right: stops at the maximum
        {0x7E1E, true, 10 << 16}, // up: still there
        {0x7B1C, true, 7 << 16},  // left
        {0x7D1F, true, 4 << 16},  // down
        {0x7D1F, true, 1 << 16},  // down
        {0x7B1C, true, 0},        // left: stops at the minimum
        {0x0D0D, false, 0},       // return is not the slider's
    };
    for (const Case& c : cases) {
        OktEventRecord key;
        key.what = kOktKeyDown;
        key.message = c.message;
        EXPECT_EQ(control.HandleKey(&key), c.taken) << std::hex << c.message;
        EXPECT_EQ(value, c.value) << std::hex << c.message;
    }
    slider_dispose(slider);
}

TEST_F(SelectorWindowTest, TheVariantLabelSplitsItsRectangleWithABlackLine)
{
    // Get hands out one shared label, so a second call must return the same pointer.
    VariantNameLabel* label = VariantNameLabel::Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(VariantNameLabel::Get(), label);
    const uint8_t category[] = {6, 'P', 'e', 'n', 'c', 'i', 'l'};
    label->SetFirstText(category);
    // A null text is allowed and reads back as an empty name.
    label->SetSecondText(nullptr);
    EXPECT_EQ(name_of(label->first_text()), "Pencil");
    EXPECT_EQ(name_of(label->second_text()), "");
    // The line falls on row (10 + 40) / 2 = 25 and is one pixel thick, so rows 24 and 26 must stay
    // white.
    label->SetRect(window_, OktRect{10, 10, 40, 150});
    label->Draw(true);
    EXPECT_EQ(at(12, 25), 0x000000u); // the line at the middle
    EXPECT_EQ(at(148, 25), 0x000000u);
    EXPECT_EQ(at(148, 24), 0xFFFFFFu); // erased around it
    EXPECT_EQ(at(148, 26), 0xFFFFFFu);
    // The label is shared and would otherwise live on after this test with its text and rectangle.
    VariantNameLabel::Delete();
}

// ---- The script selector

class ScriptSelectorTest : public DropDownTest {
  protected:
    // Creates a resource file and installs it as the session's script library, after putting the
    // session's earlier library files aside for TearDown.
    void SetUp() override
    {
        DropDownTest::SetUp();
        OktFileSpec spec = spec_;
        // Eight bytes are the length byte and the seven letters of the name.
        std::memcpy(spec.name, Counted("Scripts"), 8);
        OktFSpCreateResFile(&spec, kOktCreatorProgram, 0, 0);
        library_ = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GT(library_, 0);
        saved_ = session_library_files();
        session_library_files() = SessionLibraryFiles{kSessionResourceChunks, library_, -1, nullptr};
    }
    // The selector is freed while its library is still open, and the session gets its earlier
    // files back before the file closes, so nothing in the session refers to a closed file.
    void TearDown() override
    {
        free_script_selector();
        session_library_files() = saved_;
        OktCloseResFile(library_);
        DropDownTest::TearDown();
    }
    // Adds a script chunk and, if an icon is given, an icon resource with the same id and name,
    // which is how the two belong together. The chunk's four bytes are not filled in, because the
    // tests here look at names, icons and commands and not at a script's content.
    void AddScript(int16_t id, const char* name, const SessionIcon* icon)
    {
        // Resources are added to the current resource file, so the library is made current for the
        // calls below and the previous file is put back at the end.
        const int16_t saved = OktCurResFile();
        OktUseResFile(library_);
        OktHandle chunk = OktNewHandle(4);
        OktAddResource(chunk, kScriptFirstChunkType, id, Counted(name));
        OktWriteResource(chunk);
        if (icon != nullptr) {
            OktHandle stored = OktNewHandle(kScriptIconBytes);
            encode_script_icon(*icon, reinterpret_cast<uint8_t*>(*stored));
            OktAddResource(stored, kScriptIconType, id, Counted(name));
            OktWriteResource(stored);
        }
        OktUseResFile(saved);
    }

    int16_t library_ = -1;
    SessionLibraryFiles saved_;
};

TEST_F(ScriptSelectorTest, CellsAreTheLibrarysScriptsWithTheirIconsInResourceOrder)
{
    auto red = std::make_unique<SessionIcon>();
    red->pixels.fill(0x00FF0000);
    AddScript(0, "Sketch", nullptr);
    AddScript(3, "Wash", red.get());
    AddScript(5, "", nullptr); // a recording not yet stored

    CScriptSelector* selector = get_script_selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->selector_id(), kSelectorScript);
    // Three scripts were added but the unnamed one gets no cell, so ids 0 and 3 become cells 0 and
    // 1. A cell index is therefore not a resource id.
    ASSERT_EQ(selector->cell_count(), 2);
    EXPECT_EQ(name_of(selector->GetCellName(0)), "Sketch");
    EXPECT_EQ(name_of(selector->GetCellName(1)), "Wash");
    for (int16_t i = 0; i < 2; ++i) {
        OktRect bounds{};
        pixmap_get_bounds(selector->GetCellItem(i), &bounds);
        EXPECT_EQ(bounds, (OktRect{0, 0, 30, 30})) << i;
    }
    // The pixels follow the header directly, 32 bits each and 30 to a row, so index 15 * 30 + 15
    // is the pixel in the middle. A script without an icon still gets a full-size cell image,
    // which is white there.
    const auto* blank = reinterpret_cast<const uint32_t*>(*selector->GetCellItem(0) + sizeof(PixelMapHeader));
    const auto* wash = reinterpret_cast<const uint32_t*>(*selector->GetCellItem(1) + sizeof(PixelMapHeader));
    EXPECT_EQ(blank[15 * 30 + 15], 0x00FFFFFFu);
    EXPECT_EQ(wash[15 * 30 + 15], 0x00FF0000u);
    // The first script is selected at once.
    EXPECT_EQ(name_of(current_script_name()), "Sketch");

    // The index is set first and then carried over to the session's current script name, which is
    // read only after both calls.
    selector->SetCurrentIndex(1);
    selector->SyncSelection();
    EXPECT_EQ(name_of(current_script_name()), "Wash");
    // Dropped down below a box: the two scripts, "Wash" current.
    selector->PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    expect_golden(popup_window, "script_selector_list.ppm");
    close_drop_down_popup();
    // Rebuilt after a change, the current script stays while it is there.
    AddScript(7, "Glaze", nullptr);
    // The new script shows once the selector is rebuilt. Its id 7 sorts after 3, so "Wash" keeps
    // index 1.
    refresh_script_selector();
    EXPECT_EQ(selector->cell_count(), 3);
    EXPECT_EQ(selector->current_cell(), 1);
}

TEST_F(ScriptSelectorTest, ACellMakesACommandPlayingItsScriptFromTheOpenLibrary)
{
    AddScript(0, "Sketch", nullptr);
    AddScript(3, "Wash", nullptr);
    CScriptSelector* selector = get_script_selector();
    ASSERT_NE(selector, nullptr);
    // The caller owns the command it gets, hence the unique_ptr around the raw pointer.
    std::unique_ptr<Zemra::Lumarti::Commands::CCustomPalCommand> command(selector->MakeCommand(1));
    auto* play = dynamic_cast<Zemra::Lumarti::Commands::CCmdDoScript*>(command.get());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(name_of(play->name), "Wash");
    EXPECT_EQ(name_of(play->label), "Wash");
    EXPECT_EQ(name_of(play->library), name_of(get_script_library_name()));
    // With two cells, 2 is the first index past the end. Indexes outside the cells on either side
    // give null and no command.
    EXPECT_EQ(selector->MakeCommand(2), nullptr);
    EXPECT_EQ(selector->MakeCommand(-1), nullptr);
}

TEST_F(ScriptSelectorTest, NoLibraryGivesNoCells)
{
    // The library is taken away before the selector is first fetched. The selector must still be
    // created, with no cells and a null name for index 0. TearDown restores the session's files as
    // usual.
    session_library_files() = SessionLibraryFiles{};
    CScriptSelector* selector = get_script_selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->cell_count(), 0);
    EXPECT_EQ(selector->GetCellName(0), nullptr);
    EXPECT_TRUE(accept_any_item(nullptr, nullptr, nullptr));
    EXPECT_TRUE(accept_any_item_2(nullptr));
}

} // namespace
