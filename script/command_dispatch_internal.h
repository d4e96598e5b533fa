// script/command_dispatch_internal.h: running the routines of a row, shared by
// the dispatcher's frame and its inline rows.
#pragma once
#include "script/command_dispatch.h"

// Tells the not-available hook that `id` reached `routine`, which nobody
// provides yet.
void report_command_not_available(CommandId id, const char* routine);
// Runs the routine bound under `routine` with `value`; when none is bound,
// reports the row's id and the name to the not-available hook (the name is
// valid during the report only) and answers false.
bool run_command_routine(const CommandRequest& request, const CommandTableRow& row, const char* routine,
                         OktFixed value);
// Runs the routines the row names after its own, in order, with `value`.
void run_then_routines(const CommandRequest& request, const CommandTableRow& row, OktFixed value);
// The operation of an inline row; false when the row has none built yet.
bool run_inline_command(const CommandRequest& request, const CommandTableRow& row);
// Binds the routines of the script engine and the undo engine; the routine
// table starts with them bound.
void bind_core_command_routines();
