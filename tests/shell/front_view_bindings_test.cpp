// The dispatcher reaches the shell's view scale and remembered effects once
// bind_front_view_commands has run.
#include "shell/front_view_bindings.h"

#include <gtest/gtest.h>

#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "tests/shell/front_view_fixture.h"

namespace front_view_bindings_test {
namespace {

using front_view_test::FrontViewTest;

// Runs commands by name through the dispatcher and checks what they do to the view scale and the
// remembered effects. The fixture sets up the headless screen first, keeps a copy of the menu
// command links and then binds the shell's commands; teardown resets the routines and services and
// puts the copy back before the base fixture closes. The dispatcher's state is global, so a
// binding left behind would reach the next test.
class BoundCommands : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        saved_links_ = menu_command_links();
        bind_front_view_commands();
    }
    void TearDown() override
    {
        reset_command_routines();
        reset_dispatch_services();
        menu_command_links() = saved_links_;
        FrontViewTest::TearDown();
    }
    static void dispatch(const char* name, uint32_t menu_key)
    {
        // A counted string keeps its length in byte 0, so 256 bytes hold a name of up to 255
        // characters.
        uint8_t counted[256];
        front_view_test::set_counted(counted, name);
        dispatch_named_command(counted, nullptr, menu_key, 0);
    }
    MenuCommandLinks saved_links_{};
};

// "Zoom In" from the menu: the dispatcher's step, applied through the slider.
TEST_F(BoundCommands, ZoomInReachesTheViewScale)
{
    DocumentRecord* document = make_document(100, 100, "Doc");
    const OktRect content{40, 40, 200, 300};
    uint8_t title[256];
    front_view_test::set_counted(title, "Doc");
    OktWindowRecord* window =
        OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 0);
    document->window = window;
    set_front_document(document, window);
    document->zoom = 14 << 16;
    dispatch("Zoom In", 0);
    // The document outlives this window, since the fixture releases it in TearDown. Its window
    // pointer is cleared here so that the release does not meet a disposed window.
    set_front_document(nullptr, nullptr);
    document->window = nullptr;
    OktDisposeWindow(window);
    EXPECT_EQ(document->zoom, 1019434);
}

// "Last Effect" and "2nd Last Effect" run the remembered items again: here
// a menu whose first item zooms in, remembered second-last.
TEST_F(BoundCommands, TheRememberedEffectsRunThroughTheirMenuItems)
{
    DocumentRecord* document = make_document(100, 100, "Doc");
    const OktRect content{40, 40, 200, 300};
    uint8_t title[256];
    front_view_test::set_counted(title, "Doc");
    OktWindowRecord* window =
        OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 0);
    document->window = window;
    set_front_document(document, window);
    constexpr int16_t kMenu = 170;
    uint8_t menu_title[256], item[256];
    front_view_test::set_counted(menu_title, "Effects");
    front_view_test::set_counted(item, "Zoom In|Zoom In");
    OktMenuHandle menu = OktNewMenu(kMenu, menu_title);
    OktAppendMenu(menu, item);
    refresh_dynamic_menu(menu);
    set_last_effect(kMenu, 1, nullptr);
    // Each new effect pushes the last one back. Item 1 followed by the initial effect, item 3 of
    // the same menu id, leaves item 1 second-last.
    set_last_effect(kInitialLastEffect.menu_id, kInitialLastEffect.item, nullptr);

    document->zoom = 14 << 16;
    dispatch("2nd Last Effect", 0);
    const OktFixed once = document->zoom;
    set_last_effect(kMenu, 1, nullptr);
    // Both runs start from 14.0 in 16.16 fixed point, so one zoom step must give the same 1019434,
    // about 15.56, each time.
    document->zoom = 14 << 16;
    dispatch("Last Effect", 0);
    const OktFixed again = document->zoom;

    clear_dynamic_menu(kMenu);
    OktDisposeMenu(menu);
    reset_last_effects();
    set_front_document(nullptr, nullptr);
    document->window = nullptr;
    OktDisposeWindow(window);
    EXPECT_EQ(once, 1019434) << "2nd Last Effect did not run the item";
    EXPECT_EQ(again, 1019434) << "Last Effect did not run the item";
}

// An effect run from a menu becomes the last effect.
TEST_F(BoundCommands, EffectFromAMenuIsRemembered)
{
    // The key packs the menu id into the high 16 bits and the item into the low 16: menu 170, item
    // 5 is 11141125.
    dispatch("Adjust Colors", (170u << 16) | 5u);
    EXPECT_EQ(last_effect(), (EffectMenuItem{170, 5}));
    EXPECT_EQ(previous_effect(), kInitialLastEffect);
    EXPECT_EQ(dispatch_services().last_effect_menu_key(0), (170u << 16) | 5u);
}

} // namespace
} // namespace front_view_bindings_test
