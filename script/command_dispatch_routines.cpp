// script/command_dispatch_routines.cpp: the routines other subsystems bind
// under their final names.
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "script/command_dispatch.h"
#include "script/command_dispatch_internal.h"

namespace {

// Keeps the table from routine names to functions and runs commands through it. An operation goes
// through run_command_routine, which reports a missing name to the not-available hook; follow-ups
// go through run_follow_up_routine, which skips a missing one silently. The table fills itself
// with the core routines on first use. The innermost CommandReportScope limits each dispatched
// command to one report. Keys are string_views that own no text, so a name given to
// bind_command_routine must outlive its entry.
std::unordered_map<std::string_view, CommandRoutine> g_command_routines;
bool g_core_routines_bound = false;

// The routines bound under their names; the script engine's and the undo
// engine's are there from the first use.
std::unordered_map<std::string_view, CommandRoutine>& command_routine_map()
{
    // The flag is raised before the binding starts: a core bind that comes back through
    // bind_command_routine lands here again and would otherwise recurse without end.
    if (!g_core_routines_bound) {
        g_core_routines_bound = true;
        bind_core_command_routines();
    }
    return g_command_routines;
}

CommandNotAvailableHook g_not_available_hook = nullptr;
// The command being dispatched, innermost first; null outside a dispatch.
CommandReportScope* g_report_scope = nullptr;

} // namespace

CommandReportScope::CommandReportScope() : outer_(g_report_scope)
{
    // Scopes form a stack through outer_, so they must end in the reverse order of their start; a
    // nested command gets its own single report and leaves the outer one's untouched.
    g_report_scope = this;
}

CommandReportScope::~CommandReportScope()
{
    g_report_scope = outer_;
}

void bind_command_routine(const char* routine, CommandRoutine fn)
{
    if (routine == nullptr || *routine == '\0')
        return;
    if (fn == nullptr) {
        // Going through command_routine_map() binds the core routines first, so removing one of
        // them lasts instead of being undone by a later first use.
        command_routine_map().erase(routine);
    } else {
        command_routine_map()[routine] = fn;
    }
}

CommandRoutine bound_command_routine(const char* routine)
{
    if (routine == nullptr)
        return nullptr;
    auto found = command_routine_map().find(routine);
    return found == command_routine_map().end() ? nullptr : found->second;
}

void reset_command_routines()
{
    g_command_routines.clear();
    // Set by hand because the map is cleared directly, without the first-use path; otherwise the
    // next lookup would bind the core routines again over later changes.
    g_core_routines_bound = true;
    bind_core_command_routines();
}

void set_command_not_available_hook(CommandNotAvailableHook hook)
{
    g_not_available_hook = hook;
}

void report_command_not_available(const CommandRequest& request, CommandId id, const char* routine)
{
    // Tested before the scope, so a command run without a hook does not use up its one report.
    // With no scope open, each call is reported.
    if (g_not_available_hook == nullptr)
        return;
    if (g_report_scope != nullptr && !g_report_scope->take_report())
        return;
    g_not_available_hook(request, id, routine);
}

bool run_command_routine(const CommandRequest& request, const CommandTableRow& row, const char* routine,
                         OktFixed value, DocumentRecord* document)
{
    CommandRoutine fn = bound_command_routine(routine);
    if (fn == nullptr) {
        report_command_not_available(request, row.id, routine);
        return false;
    }
    // The routine's own answer is passed on, so false means either that nothing was bound or that
    // the routine itself said false.
    return fn(CommandCall{request, row, routine, value, document});
}

void run_follow_up_routine(const CommandRequest& request, const CommandTableRow& row, const char* routine,
                           OktFixed value)
{
    if (CommandRoutine fn = bound_command_routine(routine))
        (void)fn(CommandCall{request, row, routine, value});
}

void run_then_routines(const CommandRequest& request, const CommandTableRow& row, OktFixed value)
{
    std::string_view rest = row.then;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        // Without a comma the count is npos and the piece is the whole rest: "a,b" gives "a", then
        // "b", then an empty rest that ends the loop.
        std::string_view name = rest.substr(0, comma);
        // Names are kept as literals: a short buffer makes the piece a C text.
        char buffer[64] = {};
        // One byte less than the buffer is copied, so the zero fill always leaves a terminator.
        // The text lives for this pass only, hence a routine may not keep the pointer.
        name.copy(buffer, sizeof(buffer) - 1);
        run_follow_up_routine(request, row, buffer, value);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
}
