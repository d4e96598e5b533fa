// tests/shell/headless_program_fixture.h: the whole program on the headless
// screen, in a copy of the runtime folder, driven by the test's hands: keys
// and pointer input are posted and the main loop's passes take them; while a
// dialog is in front, the idle hook answers it with Return. What a run
// changes that outlives it in the process (the settings File > New keeps,
// the hidden palettes, the open documents) is put back at its end.
#pragma once
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/dynamic_menu.h"
#include "script/recording_auto.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/file_commands.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "shell/new_document_settings.h"
#include "shell/palette_visibility.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/runtime_files.h"
#include "tests/support/temp_folder.h"

namespace headless_program {

using Clock = std::chrono::steady_clock;

constexpr OktPoint kScreen{1024, 1280};

// The idle hook stands in for the loop's waits: it paces real time and, while
// a dialog is in front, answers it with Return (its settings as they stand).
inline OktIdleAnswer answer_dialogs_with_return()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const OktWindowRecord* front = OktFrontWindow();
    if (front != nullptr && front->windowKind == kOktDialogKind) {
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, true);
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, false);
    }
    return kOktIdleContinue;
}

// Passes of the program's main loop for `ms` of real time.
inline void run_for(double ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
    while (Clock::now() < end)
        main_event_loop_pass();
}

// Passes of the main loop until `done`, for at most 10 seconds.
template <typename F> bool run_until(F done)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        main_event_loop_pass();
    }
    return true;
}

// A key typed with `modifiers` held, then the modifier keys let go.
inline void key(uint8_t code, uint8_t character, uint16_t modifiers = 0)
{
    OktHeadlessPostKey(code, character, modifiers, true);
    OktHeadlessPostKey(code, character, modifiers, false);
    if (modifiers & kOktCmdKey)
        OktHeadlessPostKey(kOktKeyCommand, 0, 0, false);
    run_for(50);
}

// The command of that name, as its menu item or key gives it to the dispatcher.
inline void dispatch_command(const char* name)
{
    uint8_t counted[64];
    counted[0] = uint8_t(std::strlen(name));
    std::memcpy(counted + 1, name, counted[0]);
    dispatch_named_command(counted, nullptr, 0, 0);
}

// Closes the documents a run left open, front first, their changes dropped
// unasked, as a quit would: their windows go with the test, and a later test
// must find neither them nor a front document.
inline void close_program_documents()
{
    for (CircularList* node = open_documents.next; node != nullptr && node != &open_documents;
         node = node->next)
        static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node))->changed = 0;
    while (front_document_window() != nullptr && front_document() != nullptr)
        ASSERT_TRUE(close_front_document());
}

// Frees the palettes and cards a run made, with their controls, and the
// documents' zoom sliders: the windows go with the test, and a later test's
// sliders must meet none of theirs.
inline void free_program_controls()
{
    for (CircularList* node = open_documents.next; node != nullptr && node != &open_documents;
         node = node->next) {
        auto* document = static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
        slider_dispose(document->zoom_slider);
        document->zoom_slider = nullptr;
    }
    for (score_card_object*& card : g_palette_table) {
        if (card != nullptr)
            card->unlink();
        delete card;
        card = nullptr;
    }
    g_palette_table.clear();
    while (!g_palette_list.list_empty())
        free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
    g_palette_window_table.clear();
}

// The whole program in a copy of the runtime folder, on the headless screen:
// opened and closed by a test's fixture, or by hand around one part of a
// test that also does other things.
class HeadlessProgram {
  public:
    virtual ~HeadlessProgram() = default;

    // Lays out the folder, opens its resources and puts up the headless screen.
    void open_program()
    {
        ASSERT_TRUE(folder_.made());
        for (const std::filesystem::path& file : shipped_runtime_files(LUMARTI_RUNTIME_DIR))
            std::filesystem::copy_file(file, folder_ / file.filename().string());
        copy_shipped_brushes(LUMARTI_RUNTIME_DIR, folder_.path());
        prepare_folder();
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        // A run of the program earlier in this process leaves its menu bar.
        OktHeadlessResetMenus();
        OktSetPort(nullptr);
        quit_requested = 0;
        clear_alert_log();
        saved_new_document_ = new_document_settings();
    }
    void close_program()
    {
        OktHeadlessSetIdleHook(nullptr);
        shutdown_done = 0;
        quit_requested = 0;
        close_program_documents();
        // The recording sessions a start opened go with the run, as at quit.
        close_script_system();
        if (palettes_hidden())
            show_hidden_palettes();
        free_program_controls();
        new_document_settings() = saved_new_document_;
        close_open_resource_files();
        // The dynamic menus' slots hold the handles of menus the reset frees:
        // a later test's new menu at a freed handle's address would be
        // greyed with them by the next modal dialog.
        reset_dynamic_menus();
        OktHeadlessResetMenus();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        unsetenv("LUMARTI_RESOURCE_DIR");
        clear_alert_log();
    }
    // What a test changes in its copy of the runtime folder before the
    // program's resources are opened from it.
    virtual void prepare_folder() {}

    // As the program's entry and app_run do, with the loop's passes run by
    // the test; dialogs are then answered with Return.
    static bool start_program()
    {
        bind_file_commands();
        starting_up = 1;
        const bool started = create_global_allocation() && app_init();
        starting_up = 0;
        OktHeadlessSetIdleHook(&answer_dialogs_with_return);
        return started;
    }

    TempFolder folder_;

  private:
    NewDocumentSettings saved_new_document_;
};

class HeadlessProgramTest : public testing::Test, public HeadlessProgram {
  protected:
    void SetUp() override { open_program(); }
    void TearDown() override { close_program(); }
};

} // namespace headless_program
