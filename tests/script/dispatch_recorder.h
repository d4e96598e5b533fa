// tests/script/dispatch_recorder.h: dispatching commands by name with every
// routine, the menu refresh and the not-available report written to one log,
// so that a test compares the calls a command made with the ones expected.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "toolkit/counted_string.h"

namespace dispatch_recorder {

using Calls = std::vector<std::string>;

inline Calls g_log;
// Results other than true, by routine name.
inline std::map<std::string, bool> g_answers;
// The document each routine was last handed.
inline std::map<std::string, DocumentRecord*> g_documents;

inline bool recording_routine(const CommandCall& call)
{
    g_log.push_back(std::string(call.routine) + "(" + std::to_string(call.value) + ")");
    g_documents[call.routine] = call.document;
    auto answer = g_answers.find(call.routine);
    return answer == g_answers.end() || answer->second;
}

inline void recording_update_menus()
{
    g_log.emplace_back("update_menus");
}

inline void recording_not_available(const CommandRequest&, CommandId id, const char* routine)
{
    g_log.push_back("not available " + std::to_string(id) + " " + routine);
}

enum class Control { kNone, kSlider, kPopup, kCheckBox };

// A control of one kind: a slider has a 16.16 value, a pop-up a choice, a
// check box an on/off state; it answers the other queries as the base does.
class FakeControl : public CommandSourceControl {
  public:
    FakeControl(Control kind, int32_t value) : kind_(kind), value_(value) {}
    bool HasFixedValue() override { return kind_ == Control::kSlider; }
    OktFixed GetFixedValue() override { return kind_ == Control::kSlider ? value_ : -0x10000; }
    bool HasIndexValue() override { return kind_ == Control::kPopup; }
    int16_t GetIndexValue() override { return kind_ == Control::kPopup ? static_cast<int16_t>(value_) : -1; }
    bool HasOnOffValue() override { return kind_ == Control::kCheckBox; }
    bool GetOnOffValue() override { return kind_ == Control::kCheckBox && value_ != 0; }

  private:
    Control kind_;
    int32_t value_;
};

// Binds `routines` to the recorder and the menu refresh and the
// not-available report to the log; `stop` puts everything back.
inline void start(std::initializer_list<const char*> routines)
{
    g_log.clear();
    g_answers.clear();
    g_documents.clear();
    for (const char* routine : routines)
        bind_command_routine(routine, recording_routine);
    dispatch_services().update_menus = recording_update_menus;
    set_command_not_available_hook(recording_not_available);
}

inline void stop()
{
    reset_command_routines();
    reset_dispatch_services();
    set_command_not_available_hook(nullptr);
}

// The calls one command made.
inline Calls dispatch(const char* name, Control kind = Control::kNone, int32_t value = 0,
                      uint32_t menu_key = 0, uint32_t modifiers = 0)
{
    g_log.clear();
    CountedString text;
    cstr_to_pstr(name, text);
    std::optional<FakeControl> control;
    if (kind != Control::kNone)
        control.emplace(kind, value);
    dispatch_named_command(text, control ? &*control : nullptr, menu_key, modifiers);
    return g_log;
}

} // namespace dispatch_recorder
