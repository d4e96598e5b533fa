// The remembered effects, the brush draw style and the Revert rule.
#include "shell/front_view_state.h"

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "raster/undo/undo_engine.h"
#include "shell/front_view.h"
#include "tests/shell/front_view_fixture.h"

namespace front_view_state_test {
namespace {

using front_view_test::FrontViewTest;

// Checks small pieces of front-view state: the two remembered effects, the brush draw style, when
// Revert is offered, and which layer or document is current. Effects form a history two deep that
// the fixture resets before each test, so the expected values start from the initial pair. The
// Revert and layer tests put a document in front by setting g_front_document directly, and the
// fixture clears it again.
TEST_F(FrontViewTest, LastEffectKeepsThePreviousOne)
{
    EXPECT_EQ(last_effect(), kInitialLastEffect);
    EXPECT_EQ(previous_effect(), kInitialPreviousEffect);
    EXPECT_EQ(last_effect_menu_key(0), (170u << 16) | 3u);
    EXPECT_EQ(last_effect_menu_key(1), (167u << 16) | 6u);

    // A new effect moves 170/3 into the previous place, and the initial 167/6 drops out.
    set_last_effect(171, 2, nullptr);
    EXPECT_EQ(last_effect(), (EffectMenuItem{171, 2}));
    EXPECT_EQ(previous_effect(), kInitialLastEffect);
    // The same effect again changes nothing: the previous one stays.
    set_last_effect(171, 2, nullptr);
    EXPECT_EQ(last_effect(), (EffectMenuItem{171, 2}));
    EXPECT_EQ(previous_effect(), kInitialLastEffect);
    // A pick that names no menu item is not remembered.
    set_last_effect(0, 0, nullptr);
    EXPECT_EQ(last_effect(), (EffectMenuItem{171, 2}));

    set_last_effect(172, 5, nullptr);
    EXPECT_EQ(last_effect(), (EffectMenuItem{172, 5}));
    EXPECT_EQ(previous_effect(), (EffectMenuItem{171, 2}));
}

TEST_F(FrontViewTest, NoEffectHasNoMenuKey)
{
    // Menu id -1 is stored, unlike the pair 0/0, and so pushes 170/3 back. It has no menu key,
    // which reads as 0.
    set_last_effect(-1, 0, nullptr);
    EXPECT_EQ(last_effect_menu_key(0), 0u);
    EXPECT_EQ(last_effect_menu_key(1), (170u << 16) | 3u);
}

TEST_F(FrontViewTest, BrushDrawStyleOneIsTheOnlyNonPlainStyle)
{
    set_brush_draw_style(1);
    EXPECT_TRUE(brush_draw_style_is_1());
    set_brush_draw_style(2);
    EXPECT_FALSE(brush_draw_style_is_1());
    set_brush_draw_style(0);
    EXPECT_FALSE(brush_draw_style_is_1());
}

TEST_F(FrontViewTest, RevertNeedsAChangedDocumentWithoutASelection)
{
    EXPECT_FALSE(document_can_revert()) << "no front document";
    DocumentRecord* document = make_document(40, 40, "Doc");
    g_front_document = document;
    EXPECT_FALSE(document_can_revert()) << "nothing changed";
    document->changed = 1;
    EXPECT_TRUE(document_can_revert());
    document->has_selection = 1;
    EXPECT_FALSE(document_can_revert()) << "a selection is active";
    document->has_selection = 0;
    document->changed = 0;
    ASSERT_TRUE(undo_begin(document, 23, 31));
    undo_close_step();
    // Cleared again after the step is closed, so that only the undoable step can make Revert
    // available.
    document->changed = 0;
    EXPECT_TRUE(document_can_revert()) << "an undoable step";
}

TEST_F(FrontViewTest, CurrentLayerOrDocumentMirrorsTheFrontDocument)
{
    FloaterRecord* const before = g_front_current_floater;
    EXPECT_EQ(current_layer_or_document(), nullptr);
    EXPECT_EQ(g_front_current_floater, before) << "unchanged without a front document";

    DocumentRecord* document = make_document(40, 40, "Doc");
    g_front_document = document;
    EXPECT_EQ(current_layer_or_document(), nullptr);
    EXPECT_EQ(g_front_current_floater, document);

    FloaterRecord layer;
    document->current_floater = &layer;
    EXPECT_EQ(current_layer_or_document(), &layer);
    EXPECT_EQ(g_front_current_floater, &layer);
    // The layer is a local variable. The document and the global must both let go of it before it
    // goes out of scope, and before the fixture releases the document.
    document->current_floater = nullptr;
    g_front_current_floater = before;
}

} // namespace
} // namespace front_view_state_test
