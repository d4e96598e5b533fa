// script/command_dispatch_internal.h: running the routines of a row, shared by
// the dispatcher's frame and its inline rows.
#pragma once
#include <optional>
#include <utility>

#include "script/command_dispatch.h"

struct DispatchServices;

// One dispatched command, from its start to its tail step: the not-available
// hook hears only of the first routine nobody provides that the command
// reaches. A command that runs another through the menu router opens a
// scope of its own inside.
class CommandReportScope {
  public:
    CommandReportScope();
    ~CommandReportScope();
    CommandReportScope(const CommandReportScope&) = delete;
    CommandReportScope& operator=(const CommandReportScope&) = delete;

    // True the first time only: the report this command is allowed.
    bool take_report() { return !std::exchange(reported_, true); }

  private:
    CommandReportScope* outer_;
    bool reported_ = false;
};

// Tells the not-available hook that `id` reached `routine`, which nobody
// provides yet, unless the command has been reported already.
void report_command_not_available(const CommandRequest& request, CommandId id, const char* routine);
// Runs the routine bound under `routine` with `value`; when none is bound,
// reports the row's id and the name to the not-available hook (the name is
// valid during the report only) and answers false.
bool run_command_routine(const CommandRequest& request, const CommandTableRow& row, const char* routine,
                         OktFixed value, DocumentRecord* document = nullptr);
// Runs a follow-up of a command's operation (its recorder, the update of a
// display, the note of the last effect) when someone provides it; one that
// nobody provides yet is skipped without a report, since the operation the
// user asked for has run.
void run_follow_up_routine(const CommandRequest& request, const CommandTableRow& row, const char* routine,
                           OktFixed value = 0);
// Runs the routines the row names after its own, in order, with `value`:
// follow-ups.
void run_then_routines(const CommandRequest& request, const CommandTableRow& row, OktFixed value);
// The operation of an inline row; false when the command ends without the
// menu refresh.
bool run_inline_command(const CommandRequest& request, const CommandTableRow& row);

// What an inline row works with: the request, its row, the services, and
// its routines by name.
struct InlineCommandContext {
    const CommandRequest& request;
    const CommandTableRow& row;
    const DispatchServices& services;

    bool run(const char* routine, OktFixed value = 0, DocumentRecord* document = nullptr) const
    {
        return run_command_routine(request, row, routine, value, document);
    }
    void follow_up(const char* routine, OktFixed value = 0) const
    {
        run_follow_up_routine(request, row, routine, value);
    }
    // An operation of the services that its owner has not bound yet is
    // reported under its name, like an unbound routine: true when `operation`
    // is there to call.
    template <typename Operation> bool has(Operation* operation, const char* name) const
    {
        if (operation != nullptr)
            return true;
        report_command_not_available(request, row.id, name);
        return false;
    }
};

// The inline rows of documents, layers and selections, and those of the
// display, the grid, the palettes and the text tool. Each answers nullopt
// for a row that is not its own, else whether the menus are refreshed.
std::optional<bool> run_document_inline_row(const InlineCommandContext& context);
std::optional<bool> run_display_inline_row(const InlineCommandContext& context);
// Binds the routines of the script engine and the undo engine; the routine
// table starts with them bound.
void bind_core_command_routines();
