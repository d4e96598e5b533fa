// Routing a palette window's mouse to its objects: clicks front to back and
// the cursor of the object under the mouse.
#include "palettes/palette_obj.h"

#include "palettes/palette_content.h"
#include "palettes/palette_records.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/app_cursors.h"

namespace {

constexpr int16_t kForbiddenCursor = 160;
constexpr int16_t kToolsPalette = 1;

// While a plug-in's dialog passes a click on, the Tools palette offers it to
// its program-drawn areas alone (the plug-in's own preview lives there).
bool limited_to_program_areas(const PaletteRecord& palette)
{
    return plugin_dialog_mode && palette.palette_number == kToolsPalette;
}

bool takes_click(const PaletteRecord& palette, palette_obj& object, OktPoint local, bool program_areas_only)
{
    if ((object.flags & kObjClickable) == 0 || !palette_object_shown(palette, object))
        return false;
    if (program_areas_only && object.type != kQuickdrawRectObject)
        return false;
    return object.HitTest(local);
}

bool offer_click(const PaletteRecord& palette, const TQueue& list, const OktEventRecord& event,
                 OktPoint local, bool program_areas_only)
{
    for (TQueue* node = list.first(); node != nullptr;) {
        auto* object = static_cast<palette_obj*>(node);
        if (takes_click(palette, *object, local, program_areas_only)) {
            OktClipRect(&object->draw_rect);
            // An object that took the click may be gone (a custom-palette
            // button dragged out of its card deletes itself): never touched again.
            if (object->TrackClick(event))
                return true;
        }
        node = node->older(&list);
    }
    return false;
}

} // namespace

bool route_palette_click(PaletteRecord* palette, const OktEventRecord& event, OktPoint local)
{
    if (palette == nullptr || palette->window == nullptr)
        return false;
    // A click may run a command that closes or rebuilds the palette: after
    // an object took it nothing here is touched again.
    OktSetPort(palette->window);
    const bool limited = limited_to_program_areas(*palette);
    if (!limited && offer_click(*palette, palette->objects, event, local, false))
        return true;
    const TQueue* state = palette->current_objects();
    if (state != nullptr && offer_click(*palette, *state, event, local, limited))
        return true;
    OktClipRect(&palette->window->portRect);
    palette_object_send_command();
    return false;
}

palette_obj* palette_object_at(const PaletteRecord& palette, OktPoint local)
{
    const TQueue* list = palette.current_objects();
    if (list == nullptr)
        list = &palette.objects;
    for (TQueue* node = list->first(); node != nullptr; node = node->older(list)) {
        auto* object = static_cast<palette_obj*>(node);
        if (!palette_object_shown(palette, *object))
            continue;
        if (palette_obj* found = object->FindObjectAt(local))
            return found;
    }
    return nullptr;
}

const OktCursor* palette_cursor_at(PaletteRecord* palette, const OktEventRecord& event, OktPoint local)
{
    if (palette == nullptr)
        return nullptr;
    palette_obj* object = palette_object_at(*palette, local);
    if (object == nullptr)
        return nullptr;
    if (limited_to_program_areas(*palette) && object->type != kQuickdrawRectObject)
        return app_cursor(kForbiddenCursor);
    return object->GetCursor(event);
}
