// The command-table routines of the selection commands.
#include "layers/selection_commands.h"

#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "shell/front_document.h"

namespace {

// Adapts a command without arguments to the routine signature. The command is a template argument,
// so each instantiation is a function of its own that needs no stored pointer, and it answers true
// whatever the command did.
template <void (*Command)()> bool plain(const CommandCall&)
{
    Command();
    return true;
}

template <void (*Command)(DocumentRecord*)> bool on_front_document(const CommandCall&)
{
    // The document is looked up when the command runs, not when it is bound, and is passed on even
    // when null.
    Command(front_document());
    return true;
}

bool select_all_routine(const CommandCall&)
{
    // The document's brush_creator_canvas value is passed as drop_first, so a nonzero one drops
    // the floaters before selecting. The result is discarded: the routine answers true even when
    // select_all returned 0.
    const DocumentRecord* document = front_document();
    (void)select_all(document != nullptr ? document->brush_creator_canvas : 0);
    return true;
}

bool invert_routine(const CommandCall&)
{
    invert_selection(0);
    return true;
}

bool toggle_marquee_routine(const CommandCall&)
{
    const DocumentRecord* document = front_document();
    // A shown marquee passes 0 (hide); a hidden one, or no front document, passes 1 (show).
    toggle_selection_marquee(document != nullptr && document->marquee_visible ? 0 : 1);
    return true;
}

} // namespace

void bind_selection_commands()
{
    bind_command_routine("select_all", select_all_routine);
    bind_command_routine("select_all_floaters", plain<select_all_floaters>);
    // remove_selection leaves a SavedSelection in the document, which the reselect routine bound
    // next restores.
    bind_command_routine("deselect_saving_for_reselect", on_front_document<remove_selection>);
    bind_command_routine("reselect", on_front_document<reselect>);
    bind_command_routine("invert_selection", invert_routine);
    bind_command_routine("convert_selection_to_path", plain<convert_selection_to_path>);
    bind_command_routine("convert_selection_to_shape", plain<convert_selection_to_shape>);
    bind_command_routine("toggle_selection_marquee", toggle_marquee_routine);
}
