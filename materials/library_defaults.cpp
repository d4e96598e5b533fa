// materials/library_defaults.cpp: the default libraries reopened and
// recorded, kind by kind, through each kind's own routines.
#include "materials/library_defaults.h"

#include "materials/gradation.h"
#include "materials/gradation_commands.h"
#include "materials/gradation_library.h"
#include "materials/nozzle_library.h"
#include "materials/paper_commands.h"
#include "materials/paper_library.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/portfolio_library.h"
#include "materials/weave_library.h"
#include "platform/okt_resources.h"

#include <cstring>

namespace {

// Reopens the default libraries and writes the current materials as tokens, through each kind's
// own routines. In the writers, the session decides the route: a given session gets the
// one-session recorder, while null takes the routine that reaches every recording session, for the
// paper, gradation, weave and pattern the ordinary select call. A null or empty counted name means
// there is none, so a choice is written only when both the library and the item have names.
// Nothing here keeps state or reports failure.
bool has_text(const uint8_t* counted)
{
    return counted != nullptr && counted[0] != 0;
}

} // namespace

void reopen_default_libraries()
{
    // Opening a resource library may leave it the current resource file,
    // which is put back afterwards.
    const int16_t saved = OktCurResFile();
    reopen_default_gradation_library();
    reopen_default_paper_library();
    reopen_default_portfolio_library();
    reopen_default_nozzle_library();
    reopen_default_pattern_library();
    OktUseResFile(saved);
}

void record_paper_state_to(Session* session)
{
    const uint8_t* library = paper_library_name();
    const uint8_t* paper = current_paper_name();
    // The paper must also have an open library file; the kinds further down go by their names
    // alone.
    if (paper_library_file() > 0 && has_text(library) && has_text(paper)) {
        if (session != nullptr)
            record_texture_change(session, library, paper);
        else
            select_paper(library, paper, nullptr, nullptr, 0, 0);
    }
    // The settings are recorded even when there is no paper to name, and a null session is passed
    // straight on.
    record_paper_settings(session);
}

void record_material_libraries_to(Session* session)
{
    // The portfolio routine takes the session as it is, null included; the three kinds after it
    // are split here.
    record_portfolio_to(session);
    const uint8_t* gradations = gradation_library_state().name;
    const uint8_t* gradation = current_gradation_name();
    if (has_text(gradations) && has_text(gradation)) {
        if (session != nullptr)
            record_gradation_change(session, gradations, gradation);
        else
            select_gradation(gradations, gradation);
    }
    const uint8_t* weaves = weave_library_name();
    const uint8_t* weave = current_weave_name();
    if (has_text(weaves) && has_text(weave)) {
        if (session != nullptr)
            record_weave_change(session, weaves, weave);
        else
            select_weave(weaves, weave);
    }
    const uint8_t* patterns = pattern_library_name();
    const uint8_t* pattern = current_pattern_name();
    if (has_text(patterns) && has_text(pattern)) {
        if (session != nullptr) {
            // The token carries the library's recorded name form, as the
            // choice recorded for every session does.
            uint8_t recorded[256];
            // Copies the length byte and the characters, so a name of 255 fills the buffer
            // exactly. The conversion works in place and must not touch the library's own name.
            std::memcpy(recorded, patterns, size_t(patterns[0]) + 1);
            pattern_name_for_recording(recorded);
            record_pattern_change(session, recorded, pattern);
        } else {
            // The unconverted name is passed here; only the one-session branch converts it
            // beforehand.
            select_pattern(patterns, pattern, nullptr, nullptr, 0, 0);
        }
    }
}

void record_fill_options_to(Session* session)
{
    // Both branches write the gradation options before the pattern options.
    if (session != nullptr) {
        record_gradation_options(session);
        record_pattern_options_to(session);
    } else {
        record_current_gradation_options();
        record_pattern_options();
    }
}
