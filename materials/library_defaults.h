// materials/library_defaults.h: the art materials' libraries as a script
// sees them as a whole: the default libraries reopened when a versioned
// script starts, and the library choices written as the state a recording
// starts from. Each kind keeps its own reopen and record routines; these two
// call them in one fixed order. User-interface thread only.
#pragma once

struct Session;

// Reopens the default gradation, paper, portfolio, nozzle and pattern
// libraries (each kind's reopen_default_*_library, which acts only when that
// kind's current library lies in a legacy folder), restoring the current
// resource file afterwards. Run by the script-version record for versions 6
// and later.
void reopen_default_libraries();

// Writes the current portfolio library, the current gradation and pattern
// with their libraries, into `session` (each kind's record_*_change for one
// session), or into every recording session when `session` is null (the
// same choice tokens through the recorder).
void record_material_libraries_to(Session* session);
