// Undo and redo of floater steps on a real tree of four floaters (A, a group
// G holding B and C, and D): objects added, deleted and relinked (kinds 30
// and 31), a floater's attributes (16), its settings (17 to 20) and the
// attributes of many floaters (32). After each exchange the tree, the names
// and the flags are those before the step or after it.
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_kinds.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/shape_record.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/shapes/paths/path_test_support.h"

namespace undo_floater_steps_test {
namespace {

// Reads a counted string: byte 0 holds the length and the characters follow with no terminator.
// The bytes 1, 'G' give "G", and a count of 0 gives an empty string.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class UndoFloaterSteps : public UndoTest {
  protected:
    // Builds the tree that the tests write as "A G[B C] D". Floaters are appended, so the order of
    // the calls here is the order tree() prints.
    void SetUp() override
    {
        UndoTest::SetUp();
        a_ = add(document_, "A");
        g_ = new_group_floater();
        ASSERT_NE(g_, nullptr);
        set_name(g_, "G");
        g_->expanded = 1;
        // In a circular list the head's previous is the last node, or the head itself when the
        // list is empty, so inserting after it appends in both cases.
        list_insert_after(document_->floaters.previous, g_);
        b_ = add(g_, "B");
        c_ = add(g_, "C");
        d_ = add(document_, "D");
        // Gives the steps a known current floater to return to; the object test expects "D" after
        // each undo.
        set_current_floater(document_, d_);
    }
    void TearDown() override
    {
        // The history goes first: a step may hold floaters out of the tree.
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        // The loop relies on each free taking its record off the list; otherwise next would never
        // reach the head.
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        // Has to come last: the base class releases document_, whose two history lists are read
        // above.
        UndoTest::TearDown();
    }

    // Stores the length in one byte, so a name must stay within 255 characters and fit the name
    // field. Bytes left from a longer earlier name don't matter, since readers stop at the count.
    static void set_name(FloaterRecord* floater, const char* name)
    {
        floater->name[0] = uint8_t(std::strlen(name));
        std::memcpy(floater->name + 1, name, floater->name[0]);
    }
    // Appends a 20 by 20 image layer to the parent's children. EXPECT is used because gtest's
    // ASSERT macros return without a value and so can't appear in a function that returns one.
    static FloaterRecord* add(FloaterRecord* parent, const char* name)
    {
        FloaterRecord* layer = layer_new_image(20, 20, 0);
        EXPECT_NE(layer, nullptr);
        set_name(layer, name);
        layer->bounds = OktRect{0, 0, 20, 20};
        list_insert_after(parent->floaters.previous, layer);
        return layer;
    }
    // The tree back to front: names, a group's children in brackets.
    static std::string tree_of(const FloaterRecord* parent)
    {
        std::string text;
        const CircularList* head = &parent->floaters;
        // The walk ends when it comes back to the head, which is a bare list node inside the
        // parent and not a floater, so it must never be cast.
        for (const CircularList* node = head->next; node != head; node = node->next) {
            const auto* floater = static_cast<const FloaterRecord*>(node);
            if (!text.empty())
                text += ' ';
            text += text_of(floater->name);
            // A group prints its brackets even when empty, so G without children reads "G[]" and
            // can be told from an ordinary layer.
            if (floater->type == kFloaterGroup)
                text += "[" + tree_of(floater) + "]";
        }
        return text;
    }
    std::string tree() const { return tree_of(document_); }
    std::string current() const
    {
        return document_->current_floater != nullptr ? text_of(document_->current_floater->name) : "canvas";
    }

    // Plain pointers into the tree. The tests go on using them across undo and redo, so they also
    // check that a step changes or relinks the same records instead of replacing them.
    FloaterRecord *a_ = nullptr, *g_ = nullptr, *b_ = nullptr, *c_ = nullptr, *d_ = nullptr;
};

// Mixes an addition, a deletion and a move between parents in one step. From "A G[B C] D", E goes
// in after D, B leaves G, and C moves from G to just after A, which gives "A C G[] D E".
TEST_F(UndoFloaterSteps, ObjectsAddedDeletedAndRelinkedGoBackAndForth)
{
    ASSERT_NE(undo_begin_objects(264), nullptr);
    FloaterRecord* e = layer_new_image(20, 20, 0);
    ASSERT_NE(e, nullptr);
    set_name(e, "E");
    list_insert_after(d_, e);
    ASSERT_TRUE(undo_note_object_added(e, nullptr));
    ASSERT_TRUE(undo_note_object_deleted(b_, nullptr)); // unlinks B
    // Noted while C still hangs under G, before the unlink below; undo has to bring it back there.
    // The addition of E, by contrast, is noted once E is linked.
    ASSERT_TRUE(undo_note_object_changed(c_));
    list_unlink(c_);
    list_insert_after(a_, c_);
    ASSERT_TRUE(undo_note_group(g_));
    // Set before the step closes, so the state that redo must return to has E as the current
    // floater.
    set_current_floater(document_, e);
    undo_close_step();
    const std::string after = "A C G[] D E";
    ASSERT_EQ(tree(), after);

    // The second round starts from what redo produced and not from the direct edits, so anything
    // lost in an exchange shows up there.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(tree(), "A G[B C] D") << round;
        EXPECT_EQ(current(), "D") << round;
        // The record moves to the front of the redo list and its kind changes with it; redo turns
        // both back.
        EXPECT_EQ(undo_record_of(document_->redo_list.next)->kind, UNDO_OBJECTS_UNDONE);
        ASSERT_TRUE(redo_perform());
        EXPECT_EQ(tree(), after) << round;
        EXPECT_EQ(current(), "E") << round;
        EXPECT_EQ(undo_record_of(document_->undo_list.next)->kind, UNDO_OBJECTS);
    }
}

// A move that cannot be made (it would leave 16 bits) refuses the whole
// undo: what the exchange did before it is put back.
TEST_F(UndoFloaterSteps, AnImpossibleMoveLeavesTheStepAndTheTreeAsTheyWere)
{
    ASSERT_NE(undo_begin_objects(32), nullptr);
    // Position and bounds are kept in agreement: left is -20000 and right is -19980, 20 pixels
    // wide.
    d_->h = -20000;
    d_->bounds = OktRect{0, -20000, 20, -19980};
    ASSERT_TRUE(undo_note_object_deleted(b_, nullptr));
    ASSERT_TRUE(undo_note_object_order(d_, 30000, 0)); // undone, it goes to -50000
    undo_close_step();
    // Only the deletion has altered the tree. Noting the order entry for D records a move of 30000
    // without making it, so h is still -20000 when undo starts.
    ASSERT_EQ(tree(), "A G[C] D");

    // Going back by 30000 from -20000 gives -50000, below the 16-bit minimum of -32768. The
    // refusal must leave B out of G, D in place, and the record on the undo list with its kind
    // unchanged.
    EXPECT_FALSE(undo_perform(0));
    EXPECT_EQ(tree(), "A G[C] D");
    EXPECT_EQ(d_->h, -20000);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->kind, UNDO_OBJECTS);
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
}

TEST_F(UndoFloaterSteps, AnObjectStepWithTextEntriesIsNotAvailable)
{
    ASSERT_NE(undo_begin_objects(264), nullptr);
    ASSERT_TRUE(undo_note_object_deleted(b_, nullptr));
    ASSERT_TRUE(undo_note_text_inserted(c_, 0, "x"));
    undo_close_step();
    // Calls the exchange directly, because undo_perform is only tested for success or failure here
    // while this gives the exact result. The text entry blocks the whole step, so B's deletion
    // isn't undone either.
    EXPECT_EQ(undo_swap_record(undo_record_of(document_->undo_list.next)), kUndoSwapNotAvailable);
    EXPECT_EQ(tree(), "A G[C] D");
}

TEST_F(UndoFloaterSteps, AttributesTakeBackTheNameLinkAndMasking)
{
    // The floater has no link text yet: the one the change adds goes on undo.
    ASSERT_TRUE(undo_begin_floater_attributes(c_, 0, 0, 91));
    // The edits fall between begin and close: begin must see the old values, and the first undo
    // has to find the new ones in the floater to hand them to redo.
    set_name(c_, "Renamed");
    ASSERT_TRUE(set_floater_link_text(c_, reinterpret_cast<const uint8_t*>("link"), 4));
    c_->mask_in_use = 1;
    c_->mask_inverted = 1;
    undo_close_step();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(text_of(c_->name), "C") << round;
        // After undo the link text is an empty counted string and not a null pointer. The ASSERT
        // stops the test before text_of would read a count through null.
        ASSERT_NE(c_->link_text, nullptr);
        EXPECT_EQ(text_of(c_->link_text), "") << round;
        EXPECT_EQ(c_->mask_in_use, 0);
        EXPECT_EQ(c_->mask_inverted, 0);
        EXPECT_EQ(tree(), "A G[B C] D");
        ASSERT_TRUE(redo_perform());
        EXPECT_EQ(text_of(c_->name), "Renamed") << round;
        EXPECT_EQ(text_of(c_->link_text), "link") << round;
        EXPECT_EQ(c_->mask_in_use, 1);
        EXPECT_EQ(c_->mask_inverted, 1);
        EXPECT_EQ(tree(), "A G[B Renamed] D");
    }
}

// One row of the parameter table: change applies the new setting, and value folds the fields
// concerned into a single number to compare. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct SettingCase {
    const char* name;
    int16_t kind;
    std::function<void(FloaterRecord*)> change;
    std::function<int32_t(const FloaterRecord*)> value;
};

class UndoFloaterSetting : public UndoFloaterSteps, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(UndoFloaterSetting, GoesBackAndForth)
{
    const SettingCase& setting = GetParam();
    FloaterRecord* floater = b_;
    const int32_t before = setting.value(floater);
    ASSERT_TRUE(undo_begin_floater_setting(floater, setting.kind, 97));
    setting.change(floater);
    undo_close_step();
    const int32_t after = setting.value(floater);
    // Guards against an empty test: if change left the value as it was, the checks below would
    // pass even if undo did nothing.
    ASSERT_NE(after, before);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(setting.value(floater), before) << round;
        ASSERT_TRUE(redo_perform());
        EXPECT_EQ(setting.value(floater), after) << round;
    }
    EXPECT_EQ(tree(), "A G[B C] D");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoFloaterSetting,
    ::testing::Values(
        SettingCase{"masking", UNDO_MASK_VIEW,
                    [](FloaterRecord* f) {
                        // Reads back as 1 * 2 + 0 = 2. The four combinations of the two flags give
                        // 0 to 3, so each has its own number.
                        f->mask_in_use = 1;
                        f->mask_inverted = 0;
                    },
                    [](const FloaterRecord* f) { return int32_t(f->mask_in_use * 2 + f->mask_inverted); }},
        SettingCase{"opacity", UNDO_OPACITY, [](FloaterRecord* f) { f->opacity = 0xFFFF; },
                    [](const FloaterRecord* f) { return int32_t(f->opacity); }},
        SettingCase{"feather", UNDO_FEATHER, [](FloaterRecord* f) { f->feather_amount = 0x30000; },
                    [](const FloaterRecord* f) { return f->feather_amount; }},
        SettingCase{
            "methods", UNDO_METHODS,
            [](FloaterRecord* f) {
                // Reads back as 25 * 16 = 400 plus the depth method, so undoing only one of the
                // two fields would give a wrong number.
                f->composite_method = 25;
                f->depth_method = kDepthReplace;
            },
            [](const FloaterRecord* f) { return int32_t(f->composite_method * 16 + f->depth_method); }}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// One step covers two kinds of floater, an image layer and a shape, and a single undo must restore
// both, including fields that only the shape has.
TEST_F(UndoFloaterSteps, ManyFloatersAttributesGoBackTogether)
{
    char* memory = OktNewPtrClear(int32_t(sizeof(ShapeRecord)));
    ASSERT_NE(memory, nullptr);
    auto* shape = new (memory) ShapeRecord{};
    shape->type = kFloaterShape;
    // An empty circular list is a head linked to itself, so zeroed links won't do: a walk such as
    // the one in tree_of would step onto null.
    for (CircularList* list : {&shape->floaters, &shape->paths, &shape->annotations, &shape->user_masks})
        list_init(list);
    set_name(shape, "S");
    shape->fill_opacity = 0x1000;
    shape->stroke_width = 0x20000;
    list_insert_after(document_->floaters.previous, shape);
    // Set before the step begins, so 0x2000 is the value undo must return to.
    a_->opacity = 0x2000;

    ASSERT_TRUE(undo_begin(document_, UNDO_SHAPE_ATTRIBUTES, 212));
    // Each floater is noted before its first edit, since the note has to capture the old values.
    ASSERT_TRUE(undo_note_layer_attributes(a_));
    ASSERT_TRUE(undo_note_layer_attributes(shape));
    a_->opacity = 0xFFFF;
    a_->flags |= kFloaterHidden;
    a_->composite_method = 4;
    shape->fill_opacity = 0xFFFF;
    shape->stroke_width = 0x50000;
    set_name(shape, "S2");
    undo_close_step();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(a_->opacity, 0x2000);
        // Compares just the hidden bit, leaving the floater's other flags out of the check.
        EXPECT_EQ(a_->flags & kFloaterHidden, 0u);
        EXPECT_EQ(a_->composite_method, 0);
        EXPECT_EQ(shape->fill_opacity, 0x1000);
        EXPECT_EQ(shape->stroke_width, 0x20000);
        EXPECT_EQ(text_of(shape->name), "S");
        ASSERT_TRUE(redo_perform());
        EXPECT_EQ(a_->opacity, 0xFFFF);
        EXPECT_EQ(a_->flags & kFloaterHidden, kFloaterHidden);
        EXPECT_EQ(a_->composite_method, 4);
        EXPECT_EQ(shape->fill_opacity, 0xFFFF);
        EXPECT_EQ(shape->stroke_width, 0x50000);
        EXPECT_EQ(text_of(shape->name), "S2");
    }
    EXPECT_EQ(tree(), "A G[B C] D S2");
}

// Follows the paths and the selection state through one step that kept paths and another that had
// none to keep.
TEST_F(UndoFloaterSteps, KeptPathsCarryTheSelectionState)
{
    // A pixel counts as selected when the top byte of its colour plane value is 0. The arguments
    // are x then y, while the row reader takes the row first.
    const auto selected = [&](int x, int y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, int16_t(y), int16_t(x), 1, &pixel));
        return (pixel >> 24) == 0;
    };
    list_insert_after(document_->paths.previous, path_test::square(1, 1, 3, 3));
    document_->rect_selection = 1;
    document_->selection_from_paths = 1;
    document_->marquee_bounds = OktRect{1, 2, 3, 4};
    EXPECT_FALSE(undo_keep_paths(document_)); // no step open
    ASSERT_NE(undo_begin_objects(101), nullptr);
    // Must come before the paths are freed and replaced, because the record takes the paths and
    // selection state as they are now.
    ASSERT_TRUE(undo_keep_paths(document_));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->saved_marquee_bounds, (OktRect{1, 2, 3, 4}));
    EXPECT_EQ(record->saved_b, 1);
    free_path_list(&document_->paths);
    list_insert_after(document_->paths.previous, path_test::square(10, 10, 12, 12));
    // Differs from the 1 set before the step, so undo and redo must each bring back their own
    // value. The two squares don't overlap: (2, 2) lies only in the first and (11, 11) only in the
    // second.
    document_->rect_selection = 0;
    undo_close_step();
    // Each way the selection is built again from the paths put back.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(document_->rect_selection, 1);
    EXPECT_TRUE(selected(2, 2));
    EXPECT_FALSE(selected(11, 11));
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(document_->rect_selection, 0);
    EXPECT_TRUE(selected(11, 11));
    EXPECT_FALSE(selected(2, 2));

    // A step that kept no paths turns the selection made from them off.
    ASSERT_NE(undo_begin_objects(101), nullptr);
    // Emptied before undo_keep_paths this time, so the record holds no paths, and undo must drop
    // the square added afterwards along with both selection flags.
    free_path_list(&document_->paths);
    ASSERT_TRUE(undo_keep_paths(document_));
    list_insert_after(document_->paths.previous, path_test::square(5, 5, 6, 6));
    document_->rect_selection = 1;
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(list_is_empty(&document_->paths));
    EXPECT_EQ(document_->selection_from_paths, 0);
    EXPECT_EQ(document_->rect_selection, 0);
}

} // namespace
} // namespace undo_floater_steps_test
