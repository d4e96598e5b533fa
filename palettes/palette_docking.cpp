// Docking Controls along the top of the frame's client area and Brushes at
// its top right, when the user has put them there.
#include "palettes/palette_windows.h"

#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

namespace {

// A palette this close below the client's top counts as docked.
constexpr int16_t kDockSlack = 2;

// The docked mark of Brushes: its frame is drawn anew when it changes.
bool g_brushes_docked = false;

OktRect structure_of(const PaletteRecord& palette)
{
    OktRect r{};
    OktGetRegionBounds(palette.window->strucRgn, &r);
    return r;
}

bool docked_at(const PaletteRecord& palette, const OktRect& client)
{
    return palette.window->visible && structure_of(palette).top <= client.top + kDockSlack;
}

int16_t frame_breadth(const PaletteRecord& palette)
{
    const OktRect s = structure_of(palette);
    const OktRect& c = palette.window->contentRect;
    return int16_t((s.right - s.left) - (c.right - c.left));
}

void set_controls_width(PaletteRecord& controls, int16_t width)
{
    for_each_in_added_order<PaletteStateRecord>(controls.states, [width](PaletteStateRecord* state) {
        state->width = state->closed_width = width;
        state->height = state->closed_height = kControlsBarHeight;
    });
    controls.width = controls.closed_width = width;
    controls.height = controls.closed_height = kControlsBarHeight;
    OktSizeWindow(controls.window, width, kControlsBarHeight, true);
}

// Moves the window so that its structure's top-left lies at (h, v).
void move_structure_to(PaletteRecord& palette, int16_t h, int16_t v)
{
    const OktRect s = structure_of(palette);
    const OktRect& c = palette.window->contentRect;
    OktMoveWindow(palette.window, int16_t(h + c.left - s.left), int16_t(v + c.top - s.top), false);
}

} // namespace

void layout_docked_palettes()
{
    PaletteRecord* controls = find_palette_window(kControlsPaletteNumber);
    PaletteRecord* brushes = find_palette_window(kBrushesPaletteNumber);
    if (controls == nullptr || brushes == nullptr || controls->window == nullptr ||
        brushes->window == nullptr)
        return;
    OktRect client{};
    OktGetRegionBounds(OktGetGrayRgn(), &client);
    const bool controls_docked = docked_at(*controls, client);
    // Brushes docks at the end of a docked Controls bar; on its own at the
    // top it keeps its place beside the Tools palette.
    const bool brushes_docked = controls_docked && docked_at(*brushes, client);
    int16_t width = kControlsBarWidth;
    if (controls_docked) {
        const OktRect b = structure_of(*brushes);
        width = int16_t(client.right - client.left - frame_breadth(*controls) -
                        (brushes_docked ? b.right - b.left : 0));
    }
    if (brushes_docked != g_brushes_docked) {
        g_brushes_docked = brushes_docked;
        OktHiliteWindow(brushes->window, brushes->window->hilited);
    }
    const OktRect& content = controls->window->contentRect;
    if (width != controls->width || width != content.right - content.left)
        set_controls_width(*controls, width);
    if (controls_docked)
        move_structure_to(*controls, client.left, client.top);
    if (brushes_docked) {
        const OktRect b = structure_of(*brushes);
        move_structure_to(*brushes, int16_t(client.right - (b.right - b.left)), client.top);
    }
}
