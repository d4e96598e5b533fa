// shell/view_presets.cpp: the shared view resets.
#include "shell/view_presets.h"

#include "palettes/palette_content_port.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/view_navigation.h"
#include "shell/view_scale.h"

namespace {

// Combines scaling, centring and rotation calls into complete view resets, with the scale changed
// before centring so that the view is centred at its final size.
constexpr OktFixed kActualSize = 0x10000;

// The resets may leave another port current; drawing goes on in the front window.
void restore_front_port()
{
    if (DocumentRecord* front = front_document(); front != nullptr && front->window != nullptr)
        OktSetPort(front->window);
}

} // namespace

void center_front_view()
{
    if (front_document() != nullptr)
        center_view();
}

void zoom_to_fit_and_center()
{
    if (front_document() == nullptr)
        return;
    zoom_to_fit();
    center_view();
    restore_front_port();
}

void zoom_actual_size_and_center()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (document->zoom != kActualSize)
        set_view_scale(kActualSize, nullptr);
    center_view();
}

// Unlike the other resets, this takes the document from the caller, who must not pass null; a null
// window is allowed. The new angle is stored before the transform is updated, and the port scope
// makes the invalidation apply to this document's window even when another is in front.
void reset_view_rotation(DocumentRecord* document)
{
    store_view_rotation(document, 0);
    update_view_transform(document);
    if (document->window != nullptr) {
        PalettePortScope port(document->window);
        OktInvalRect(&document->window->portRect);
    }
    update_rotation_display(false);
    restore_front_port();
}
