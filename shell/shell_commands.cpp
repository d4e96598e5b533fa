// shell/shell_commands.cpp: the shell's routines behind the dispatcher's rows.
#include "shell/shell_commands.h"

#include "script/command_dispatch.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/menu_state.h"
#include "shell/view_navigation.h"
#include "shell/window_title.h"

namespace {

// A routine that takes no argument and always goes on.
template <void (*Routine)()> bool plain(const CommandCall&)
{
    // The routine is a template argument, so each one gets a function of its own with the
    // signature the dispatcher calls.
    Routine();
    return true;
}

// Hands the close's own answer to the dispatcher, so this is the one routine here that can answer
// false.
bool close_front(const CommandCall&)
{
    return close_front_document();
}

bool bound_selection_mode(const CommandCall& call)
{
    // The cast keeps 16 bits: a call value of 65537 would arrive as 1.
    set_selection_mode(int16_t(call.value));
    return true;
}

bool bound_wand_selection_mode(const CommandCall& call)
{
    set_wand_selection_mode(int16_t(call.value));
    return true;
}

bool view_rotation(const CommandCall& call)
{
    // The call carries the angle as a whole number of 1/65536 steps: 98304 becomes 1.5. Dividing
    // by a double keeps the fraction that an integer division would drop.
    set_view_rotation(call.value / 65536.0);
    return true;
}

bool bound_zoom_preset_index(const CommandCall& call)
{
    set_zoom_preset_index(int16_t(call.value));
    return true;
}

bool redraw_front_document(const CommandCall&)
{
    redraw_document_fully(front_document());
    return true;
}

bool window_title(const CommandCall&)
{
    update_document_window_title(front_document_window(), front_document());
    return true;
}

} // namespace

// A routine that takes nothing is bound through plain; one that needs the call's value, a document
// or a window goes through an adapter above. The redraw and title rows name no document, so their
// adapters look up the front one at each call.
void bind_shell_commands()
{
    bind_command_routine("close_front_document", close_front);
    bind_command_routine("center_view", plain<center_view>);
    bind_command_routine("enter_full_screen_mode", plain<enter_full_screen_mode>);
    bind_command_routine("invalidate_document_windows", plain<invalidate_document_windows>);
    bind_command_routine("redraw_document_fully", redraw_front_document);
    bind_command_routine("toggle_impasto_display", plain<toggle_impasto_display>);
    bind_command_routine("toggle_tracing_paper", plain<toggle_tracing_paper>);
    bind_command_routine("apply_zoom_preset", plain<apply_zoom_preset>);
    bind_command_routine("set_zoom_preset_index", bound_zoom_preset_index);
    bind_command_routine("set_selection_mode", bound_selection_mode);
    bind_command_routine("set_wand_selection_mode", bound_wand_selection_mode);
    bind_command_routine("set_view_rotation", view_rotation);
    bind_command_routine("update_document_window_title", window_title);
}
