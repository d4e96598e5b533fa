// Enable rules over hand-built documents: the values of the rules and the
// enabled and checked state they give the bound commands.
#include <initializer_list>
#include <utility>

#include "brush/variant_record.h"
#include "raster/undo/undo_record.h"
#include "script/command_enable_rules.h"
#include "script/command_names.h"
#include "script/enable_rule_services.h"
#include "shell/info_box.h"
#include "tests/layers/floater_tree_fixture.h"

namespace {

using RuleValues = std::initializer_list<std::pair<int, int16_t>>;

// What the update pass does to a command's items: enabled unless one of its
// rules disables it; checked by its check-mode pairs.
bool command_enabled(const char* name)
{
    const CommandBinding binding = command_binding_of_id(command_id_from_name(name));
    // A command without pairs would fall through the loop and count as enabled. This check makes a
    // mistyped or unbound name fail instead of passing unnoticed.
    EXPECT_FALSE(binding.pairs.empty()) << name;
    for (const CommandBindingPair& pair : binding.pairs) {
        // The first pair that objects decides. For "Cut", index 28 giving 1 meets an off-when-true
        // pair and disables it, even if index 27 gives 1 and would allow it. A value of 2 matches
        // neither sense.
        const int16_t value = command_enable_rule(pair.index);
        if ((pair.sense == kSenseOffWhenTrue && value == 1) ||
            (pair.sense == kSenseOffWhenFalse && value == 0))
            return false;
    }
    // Reached when no pair objects, which includes commands that have text pairs only, such as
    // "Open File".
    return true;
}

// Uses the first pair with check mode 1 and ignores the rest. Only a rule value of 1 counts as
// checked; 0 and 2 both read as unchecked.
bool command_checked(const char* name)
{
    for (const CommandBindingPair& pair : command_binding_of_id(command_id_from_name(name)).pairs)
        if (pair.check_mode == 1)
            return command_enable_rule(pair.index) == 1;
    // Asking for the mark of a command that has none is an error in the test. ADD_FAILURE records
    // it without leaving the function, so a return value is still needed.
    ADD_FAILURE() << name << " has no check mark";
    return false;
}

// Gives each test one front document with no current floater. The rules read the document, the
// enable-rule settings and the current variant, so a test changes those and then asks for rule
// values or command states.
class EnableRulesTest : public FloaterTreeTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already write through document_.
        FloaterTreeTest::SetUp();
        // These settings live outside the fixture object, so values set by an earlier test would
        // otherwise still be in force.
        reset_enable_rule_stand_ins();
        list_init(&document_->undo_list);
        list_init(&document_->redo_list);
        list_init(&document_->channels);
        // With no current floater, the canvas is what the rules see as current.
        document_->current_floater = nullptr;
        g_front_document = document_;
    }
    void TearDown() override
    {
        reset_enable_rule_stand_ins();
        // The current variant is global too. ModuleSettingsAndCheckMarks changes its dab_type, and
        // this puts the defaults back for the next test.
        current_variant.Copy(BrushVariant{});
        FloaterTreeTest::TearDown();
    }
    // A selected floater of `type` made current.
    FloaterRecord* add_current(FloaterRecord* parent, int16_t type)
    {
        // Earlier floaters keep their selected mark. Calling this twice leaves two floaters
        // selected, with the later one current.
        FloaterRecord* floater = add(parent, type);
        floater->selected = 1;
        document_->current_floater = floater;
        return floater;
    }
    // Empties the document between table cases. It takes the first top-level floater until none is
    // left and frees each with its whole tree.
    void clear_floaters()
    {
        while (!list_is_empty(&document_->floaters)) {
            CircularList* child = document_->floaters.next;
            // Unlink before freeing; otherwise the list would still lead to the released record
            // when the loop looks at it again.
            list_unlink(child);
            // The cast works because FloaterRecord derives from CircularList, so a list node is
            // the floater itself.
            free_tree(static_cast<FloaterRecord*>(child));
        }
        // The current floater has just been freed, and the rules would follow this pointer in the
        // next case.
        document_->current_floater = nullptr;
    }
    static void expect_rules(RuleValues values)
    {
        for (const auto& [index, value] : values)
            EXPECT_EQ(command_enable_rule(index), value) << "index " << index;
    }
    // All the names share one expected state. A name without a binding fails inside
    // command_enabled, also when the expected state is true.
    static void expect_enabled(std::initializer_list<const char*> names, bool enabled)
    {
        for (const char* name : names)
            EXPECT_EQ(command_enabled(name), enabled) << name;
    }
};

TEST_F(EnableRulesTest, OutsideTheIndexRangeNothingChanges)
{
    // Tries the number below the first index, one just past 150, and one far outside the range.
    for (int index : {-1, 151, 1000})
        EXPECT_EQ(command_enable_rule(index), kRuleUnchanged) << index;
}

TEST_F(EnableRulesTest, EveryIndexGivesARuleValue)
{
    // Checks only that each value is 0, 1 or 2, the values the command states are worked out from.
    // It runs in three situations, because a rule may take another path in each.
    auto expect_all_valid = [](const char* what) {
        for (int index = 0; index < kCommandIndexCount; ++index) {
            const int16_t value = command_enable_rule(index);
            EXPECT_TRUE(value >= 0 && value <= 2) << what << " index " << index << " gave " << value;
        }
    };
    expect_all_valid("document, canvas current");
    add_current(document_, kFloaterPlugin);
    expect_all_valid("plug-in floater current");
    // The plug-in floater stays in document_, but no document is in front now. Each rule must
    // still return a value, so one that reads the front document has to allow for null.
    g_front_document = nullptr;
    expect_all_valid("no document");
}

TEST_F(EnableRulesTest, WithoutADocument)
{
    g_front_document = nullptr;
    expect_rules({{0, 1},   {1, 0},   {2, 0},   {3, 0},   {6, 0},   {7, 2},   {8, 0},   {9, 0},
                  {10, 0},  {16, 0},  {17, 0},  {18, 2},  {20, 2},  {21, 2},  {22, 2},  {23, 1},
                  {24, 2},  {25, 2},  {27, 0},  {28, 2},  {29, 0},  {31, 2},  {32, 0},  {33, 2},
                  {34, 2},  {36, 0},  {37, 0},  {38, 2},  {39, 2},  {40, 2},  {46, 2},  {47, 2},
                  {78, 2},  {81, 2},  {91, 0},  {99, 2},  {100, 2}, {101, 2}, {105, 2}, {117, 2},
                  {142, 2}, {146, 1}, {147, 1}, {148, 1}, {149, 2}, {150, 2}, {108, 2}, {141, 2}});
    // "Toggle Snap To Grid" shows the path: its pair on index 91 disables at 0, and index 91 gives
    // 0 without a document.
    expect_enabled({"Close", "Save As File", "Print", "Undo", "Toggle Snap To Grid", "Select All"}, false);
    // "Open File" has just a text pair on index 110, so no rule value can disable it.
    expect_enabled({"New File", "Open File", "Network Connect"}, true);
}

TEST_F(EnableRulesTest, OneImageFloaterAlone)
{
    add_current(document_, kFloaterImage);
    expect_rules({{4, 1},  {16, 0},  {17, 0},  {23, 1},  {27, 1},  {28, 1},  {29, 0}, {30, 0}, {31, 1},
                  {32, 1}, {33, 0},  {34, 1},  {37, 0},  {38, 0},  {39, 0},  {40, 0}, {46, 0}, {47, 2},
                  {78, 0}, {118, 1}, {142, 1}, {146, 0}, {147, 0}, {148, 1}, {149, 2}});
    // "Copy" passes because index 17 gives 0, where only 1 would disable it, and index 27 gives 1,
    // where only 0 would.
    expect_enabled({"Float", "Copy", "Adjust Colors", "Rotate", "Group Floaters", "Delete Floater"}, true);
    // Index 28 is 1 for one image floater alone, and it turns Cut and Clear off.
    expect_enabled({"Cut", "Clear", "Align", "Commit Transform"}, false);
}

// Load Selection (142) and the mask commands (24) need a mask of the
// document's own: the composite's channel node is none.
TEST_F(EnableRulesTest, OnlyTheDocumentsOwnMasksCountAsSaved)
{
    CircularList composite; // the composite's node
    list_insert_after(&document_->channels, &composite);
    expect_rules({{24, 0}, {142, 0}});
    CircularList mask;
    list_insert_after(&document_->user_masks, &mask);
    expect_rules({{24, 1}, {142, 1}});
    // Both nodes are local variables, so they must leave the document's lists before the test
    // returns and the fixture tears the document down.
    list_unlink(&mask);
    list_unlink(&composite);
}

TEST_F(EnableRulesTest, ImageFloaterInsideAnImageFloater)
{
    FloaterRecord* outer = add(document_, kFloaterImage);
    add_current(outer, kFloaterImage);
    // Index 29 is 1 when the current floater sits inside an image floater, and index 30 is 1 when
    // it contains one.
    expect_rules({{29, 1}, {30, 0}});
    // "Group Floaters" is off through its off-when-true pair on index 29.
    expect_enabled({"Group Floaters", "Create Drop Shadow"}, false);

    // Only the current floater changes here and the inner one stays selected, yet the two values
    // swap. They follow the current floater, not the selection.
    document_->current_floater = outer;
    expect_rules({{29, 0}, {30, 1}});
}

TEST_F(EnableRulesTest, TwoSelectedFloaters)
{
    add_current(document_, kFloaterImage);
    add_current(document_, kFloaterShape);
    // Index 34 gives 0 for this mix of an image and a shape, but 1 for two of the same type in the
    // table test below. Index 17 gives 1 for two selected floaters and 0 for one.
    expect_rules({{17, 1}, {23, 0}, {28, 0}, {34, 0}, {46, 1}, {47, 0}, {52, 0}});
    // "Adjust Colors", "Copy" and "Cut" all have an off-when-true pair on index 17, which is 1
    // here.
    expect_enabled({"Adjust Colors", "Apply Lighting", "Copy", "Cut", "Float", "Rotate", "Distort"}, false);
    expect_enabled({"Align", "Toggle Shape Marquee"}, true);
}

TEST_F(EnableRulesTest, SelectedShapesAndGroupsTable)
{
    // The floaters of `types` are added at the top level, all selected, with the last one current.
    // Only the indexes named in `values` are checked.
    struct Case {
        std::initializer_list<int16_t> types;
        RuleValues values;
    };
    // Index 47 tells the selections apart: two shapes give 1, two images or a group give 0, and a
    // lone plug-in floater gives 2.
    const Case cases[] = {
        {{kFloaterShape, kFloaterShape}, {{33, 0}, {34, 1}, {46, 1}, {47, 1}, {52, 1}}},
        {{kFloaterImage, kFloaterImage}, {{34, 1}, {46, 0}, {47, 0}, {17, 1}}},
        {{kFloaterPlugin}, {{34, 1}, {38, 1}, {47, 2}, {23, 0}, {146, 1}, {147, 1}}},
        {{kFloaterGroup}, {{33, 1}, {34, 0}, {47, 0}, {118, 0}}},
        // A water-colour layer counts among the image-like floaters.
        {{kFloaterWaterColor}, {{23, 1}, {34, 1}, {78, 1}, {142, 1}, {146, 0}, {147, 1}}},
        {{kFloaterText}, {{39, 1}, {40, 1}, {146, 0}, {147, 1}, {142, 0}}},
    };
    for (const Case& c : cases) {
        for (int16_t type : c.types) {
            FloaterRecord* floater = add_current(document_, type);
            // Set for every type, so the group is tested open. Index 33 then gives 1, the value at
            // which "Collapse Floater Group" is not disabled by that index.
            floater->expanded = 1;
        }
        expect_rules(c.values);
        // Leftover floaters would stay selected and be counted in the next case.
        clear_floaters();
    }
}

TEST_F(EnableRulesTest, LockedFloater)
{
    expect_rules({{4, 2}}); // no current floater: the other rules decide
    FloaterRecord* floater = add_current(document_, kFloaterImage);
    // The bit is added to whatever flags the floater has. Index 4 goes from 1 for an ordinary
    // image floater to 0.
    floater->flags |= 0x40000;
    expect_rules({{4, 0}});
    // "Rotate" and "Delete Floater" are enabled for the same lone image floater without the bit,
    // so the bit is what turns them off.
    expect_enabled({"Rotate", "Scale", "Flip Horizontal", "Flip Vertical", "Delete Floater", "Drop"}, false);
}

TEST_F(EnableRulesTest, Collaboration)
{
    // A reference, so later writes change what the rules read at once.
    EnableRuleStandIns& net = enable_rule_stand_ins();
    expect_rules({{13, 0}, {14, 0}, {15, 0}});
    expect_enabled({"Network Disconnect", "Start Net Painting"}, false);

    net.ring_active = true;
    expect_rules({{13, 1}, {14, 1}, {15, 0}});
    // "Network Connect" and "Add Frames" have an off-when-true pair on index 13, which turned 1
    // when the ring became active.
    expect_enabled(
        {"Network Connect", "Movie", "Add Frames", "Invoke Current Plugin Floater", "Stop Net Painting"},
        false);
    // Both have the opposite sense on index 13, so the same value that disables "Network Connect"
    // enables them.
    expect_enabled({"Network Disconnect", "Start Net Painting"}, true);

    // The ring stays active. Permission to paint moves the 1 from index 14 to index 15.
    net.local_user_may_paint = true;
    expect_rules({{14, 0}, {15, 1}});
    expect_enabled({"Stop Net Painting", "Send File on Net"}, true);
}

TEST_F(EnableRulesTest, LayerMasks)
{
    struct Case {
        int16_t type;
        bool mask;
        bool mask_new, mask_from_transparency, mask_commands;
    };
    const Case cases[] = {
        {kFloaterImage, false, true, true, false},       {kFloaterShape, false, true, false, false},
        {kFloaterWaterColor, false, true, false, false}, {kFloaterLiquidInk, false, true, false, false},
        {kFloaterText, false, true, false, false},       {kFloaterGroup, false, false, false, false},
        {kFloaterPlugin, false, false, false, false},    {kFloaterImage, true, false, false, true},
    };
    // Only the address is used, to make layer_mask non-null. The rules tested here may ask whether
    // a mask exists but must not read its contents.
    int mask_record = 0;
    for (const Case& c : cases) {
        FloaterRecord* floater = add_current(document_, c.type);
        floater->layer_mask = c.mask ? &mask_record : nullptr;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mask " << c.mask);
        EXPECT_EQ(command_enabled("Layer Mask New"), c.mask_new);
        EXPECT_EQ(command_enabled("Layer Mask New From Transparency"), c.mask_from_transparency);
        EXPECT_EQ(command_enabled("Layer Mask Apply"), c.mask_commands);
        // Index 149 gives 2, not 0, without a mask. "Layer Mask Enable" has it as a text pair, so
        // index 148 is the one that disables that command.
        EXPECT_EQ(command_enable_rule(149), c.mask ? 1 : 2);
        // The floaters stay in the document through all cases. Deselecting keeps the selection at
        // one floater for the next case.
        floater->selected = 0;
    }
}

TEST_F(EnableRulesTest, Selections)
{
    document_->has_selection = 1;
    document_->rect_selection = 1;
    expect_rules({{16, 1}, {18, 1}, {20, 0}, {21, 0}, {23, 1}, {27, 1}, {28, 0}, {117, 1}});
    // What acts on a selection lights with one: the shell greys Float
    // without a selection, so a rule that greyed it with one left it dark.
    expect_enabled({"Capture Brush", "Deselect", "Copy", "Cut", "Clear", "Convert Selection to Path", "Float",
                    "Make Selection Color Set"},
                   true);
    // Stroke Selection also wants a path taking part in the selection.
    expect_enabled({"Stroke Selection"}, false);

    // has_selection stays 1, so what follows depends on the kind of selection and not on whether
    // there is one.
    document_->rect_selection = 0;
    document_->marquee_traced = 1;
    // The two values swap against the rectangular case. "Maze" is disabled by index 21 giving 1.
    expect_rules({{18, 0}, {21, 1}});
    expect_enabled({"Capture Brush", "Maze"}, false);
}

TEST_F(EnableRulesTest, FadeFollowsTheNewestUndoStep)
{
    FloaterRecord* layer = add_current(document_, kFloaterImage);
    layer->height = 40;
    layer->width = 30;
    // With no undo step, index 100 gives 2 and does not object. "Fade" is still off, because index
    // 99 gives 0 and has an off-when-false pair.
    expect_rules({{99, 0}, {100, 2}, {101, 0}});

    UndoRecord step{};
    list_insert_after(&document_->undo_list, &step.link);
    struct Case {
        const char* what;
        int16_t kind;
        uint8_t is_layer, cells_only, selection_step;
        // Compared with the layer's height of 40 when is_layer is set: a saved 40 allows the fade
        // and 41 blocks it, unless cells_only is set.
        int16_t saved_height;
        int16_t fade;
    };
    const Case cases[] = {
        {"canvas pixel step", 1, 0, 0, 0, 0, 1},
        {"not a pixel step", 2, 0, 0, 0, 0, 0},
        {"mask step", 1, 0, 0, 1, 0, 0},
        {"layer step, same size", 1, 1, 0, 0, 40, 1},
        {"layer step, size changed", 1, 1, 0, 0, 41, 0},
        {"size-free layer step", 1, 1, 1, 0, 41, 1},
    };
    // One record is reused for every case, so each field that varies is written again on every
    // pass.
    for (const Case& c : cases) {
        step.kind = c.kind;
        step.is_layer = c.is_layer;
        step.cells_only = c.cells_only;
        step.selection_step = c.selection_step;
        step.target = layer;
        step.saved_height = c.saved_height;
        // Matches the layer's width in every case, which leaves the height as the only size
        // difference.
        step.saved_width = 30;
        EXPECT_EQ(command_enable_rule(100), c.fade) << c.what;
        // Index 99 is 1 for any kind of step, so it is index 100 that tells a step that can fade
        // from one that cannot.
        EXPECT_EQ(command_enable_rule(99), 1) << c.what;
    }
    // Returns to a canvas pixel step, which gave 1 above, so that the change of floater type alone
    // accounts for the 0.
    step.kind = 1;
    step.is_layer = 0;
    step.selection_step = 0;
    layer->type = kFloaterPlugin;
    EXPECT_EQ(command_enable_rule(100), 0) << "plug-in floater current";
    // The step is a local variable and must leave the undo list before it goes out of scope.
    list_unlink(&step.link);
}

TEST_F(EnableRulesTest, ModuleSettingsAndCheckMarks)
{
    EnableRuleStandIns& s = enable_rule_stand_ins();
    EXPECT_TRUE(command_checked("Standard Colors"));
    // Moves the mark from "Standard Colors" to "RGB Colors", which shows that both marks are read
    // from the same setting.
    s.color_layout_bits = 0x40;
    EXPECT_FALSE(command_checked("Standard Colors"));
    EXPECT_TRUE(command_checked("RGB Colors"));
    set_info_mode(kInfoModeHex);
    EXPECT_TRUE(command_checked("Info Hex"));
    EXPECT_FALSE(command_checked("Info Actual"));
    // The info mode is kept by the info box. The fixture's own SetUp and TearDown do not reset it,
    // so the test does so itself.
    reset_info_box();
    expect_rules({{59, 2}, {72, 0}, {75, 0}});
    s.use_clone_color = true;
    current_variant.dab_type = 4;
    expect_rules({{72, 1}, {75, 1}});
    expect_enabled({"Place Elements", "Auto Clone"}, false);
}

} // namespace
