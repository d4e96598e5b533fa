// tests/shell/window_object_fixture.h: a headless screen with an empty
// window list and an empty list of window records, and records that note
// the calls they get.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"
#include "shell/window_object.h"

namespace window_object_fixture {

// What the noting callbacks saw, in order: "click 12,30", "idle", ...
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

inline std::string point_text(OktPoint p)
{
    return std::to_string(p.h) + "," + std::to_string(p.v);
}

// The sleep the noting idle callback answers, per record (by its window's title length).
inline int16_t& idle_answer()
{
    static int16_t ticks = 7;
    return ticks;
}

inline std::string name_of(const WindowObject* object)
{
    uint8_t title[256];
    OktGetWTitle(object->window, title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

inline void note_click(WindowObject* object, OktEventRecord* event)
{
    calls().push_back("click " + name_of(object) + " " + point_text(event->where) +
                      (modal_click_active ? " modal" : ""));
}
inline void note_mouse_up(WindowObject* object, OktEventRecord*)
{
    calls().push_back("up " + name_of(object));
}
inline int16_t note_idle(WindowObject* object, OktEventRecord*)
{
    calls().push_back("idle " + name_of(object));
    return idle_answer();
}
inline void note_update(WindowObject* object, OktEventRecord* event)
{
    calls().push_back("update " + name_of(object) + " " + std::to_string(event->what) +
                      (object->window->inUpdate ? " in" : ""));
}
inline void note_activate(WindowObject* object, OktEventRecord* event)
{
    calls().push_back("activate " + name_of(object) + " " +
                      std::to_string(event->modifiers & kOktActiveFlag));
}
inline void note_cursor(WindowObject* object, OktEventRecord* event)
{
    calls().push_back("cursor " + name_of(object) + " " + point_text(event->where) +
                      (modal_click_active ? " modal" : ""));
}

class WindowObjectTest : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetMenus();
        OktSetPort(nullptr);
        window_object_list_init();
        mouse_up_target = nullptr;
        popup_window = nullptr;
        calls().clear();
        idle_answer() = 7;
    }
    void TearDown() override
    {
        for (auto& record : records_)
            if (record->next != nullptr)
                record->detach(record.get());
        records_.clear();
        OktHeadlessResetWindows();
        OktHeadlessResetMenus();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    // A window named `title` with its content at `content` and a record of
    // `kind` attached to it, its click, mouse-up, idle, update and cursor
    // noted.
    template <class Record = DialogWindowObject>
    Record* open(const char* title, uint32_t kind, OktRect content = OktRect{60, 40, 160, 240},
                 int16_t definition = kOktDocumentProc, int32_t ref_value = 0)
    {
        uint8_t counted[64] = {uint8_t(std::string(title).size())};
        std::copy(title, title + counted[0], counted + 1);
        OktWindowRecord* window =
            OktNewCWindow(nullptr, &content, counted, true, definition, kOktInFront, true, ref_value);
        auto record = std::make_shared<Record>();
        window_object_init(record.get(), kind);
        record->click = note_click;
        record->mouse_up = note_mouse_up;
        record->idle = note_idle;
        record->update = note_update;
        record->cursor = note_cursor;
        record->activate = note_activate;
        record->attach(record.get(), window);
        Record* raw = record.get();
        records_.push_back(std::move(record));
        return raw;
    }

    // Draws every pending update with the records' callbacks and takes the
    // activate events, then forgets those calls: tests start from a quiet screen.
    static void settle()
    {
        OktEventRecord event;
        while (OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &event)) {
            OktWindowRecord* window = OktWindowFromHWND(event.message);
            if (event.what != kOktUpdateEvt || window == nullptr)
                continue;
            OktBeginUpdate(window);
            OktEndUpdate(window);
        }
        calls().clear();
    }

    // The records' names front to back.
    static std::vector<std::string> list_order()
    {
        std::vector<std::string> names;
        for (WindowObject* o = window_object_first(); o != nullptr; o = window_object_next(o))
            names.push_back(name_of(o));
        return names;
    }

    std::vector<std::shared_ptr<WindowObject>> records_;
};

} // namespace window_object_fixture
