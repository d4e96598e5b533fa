// script/recording_current_state.cpp: the art materials and tool state a
// script starts from, written by their owners in a fixed order.
#include "script/recording.h"

#include "brush/variant_selection.h"
#include "layers/floater_attributes.h"
#include "materials/library_defaults.h"
#include "materials/nozzle_library.h"
#include "media/hose_commands.h"
#include "media/nozzle.h"
#include "script/recording_state_services.h"
#include "script/session.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"

namespace {

void put_ext16(Session* session, int16_t extended_id, int16_t value)
{
    if (session == nullptr)
        record_param16(extended_id, value);
    else
        (void)session_put_ext16(session, extended_id, value);
}

// The steps shared by a new recording (one session) and the state recorded
// again after a brush look (every recording session: null).
void record_state_to(Session* session)
{
    if (session == nullptr)
        record_variant_changes();
    else
        session_put_variant_changes(session);
    record_paper_state_to(session);
    record_material_libraries_to(session);
    // The nozzle: its library choice, or a load-nozzle token for one loaded from a file.
    record_nozzle_to(session);
    record_brush_grid_to(session);
    record_new_tool_to(session, current_tool);
    record_fill_options_to(session);
    put_ext16(session, kExtendedPreserveTransparency, get_preserve_transparency());
    if (pick_up_underlying_color())
        put_ext16(session, kExtendedPickUpUnderlyingColor, 1);
    record_wind_direction_to(session);
}

} // namespace

void record_current_state(Session* session)
{
    if (session != nullptr)
        record_state_to(session);
}

void rerecord_current_state()
{
    record_state_to(nullptr);
}
