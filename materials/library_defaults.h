// materials/library_defaults.h: the art materials' libraries as a script
// sees them as a whole: the default libraries reopened when a versioned
// script starts, and the paper, library choices and fill options written as
// the state a recording starts from. Each kind keeps its own reopen and
// record routines; these call them in one fixed order. In every writer, a
// null session means every recording session. User-interface thread only.
#pragma once

struct Session;

// Reopens the default gradation, paper, portfolio, nozzle and pattern
// libraries (each kind's reopen_default_*_library, which acts only when that
// kind's current library lies in a legacy folder), restoring the current
// resource file afterwards. Run by the script-version record for versions 6 and later.
void reopen_default_libraries();

// The current paper with its library, when there is one (one session:
// record_texture_change; every session: select_paper, which also sends the
// paper to a collaborating site lacking it), then the paper settings as
// extended values 4 and 151 (16-bit), 7, 125 and 124 (32-bit).
void record_paper_state_to(Session* session);

// The current portfolio library, then the current gradation, weave and
// pattern, each with its library (record_portfolio_to,
// record_gradation_change, record_weave_change and record_pattern_change into
// one session; select_gradation, select_weave and select_pattern for every
// session). A kind with no open library or no
// current item records nothing: a token naming no item could not be played
// back.
void record_material_libraries_to(Session* session);

// The gradation options, then the current pattern's options (nothing
// without a current pattern).
void record_fill_options_to(Session* session);
