/*
 * Switches a palette between its states, folds and reopens its window, marks linked objects and
 * lays out the Controls bar. Sizes and the closed byte come from the current state record when
 * there is one, otherwise from the palette itself, and fold_sizes makes that choice for both
 * switching and folding. Switches and folds change the records and the window size, then
 * invalidate the window so that it is drawn later; only highlighting draws its area at once.
 */
#include "palettes/palette_states.h"

#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/rect_flat_color_object.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/window_object.h"

namespace {

// The per-palette hook of a state switch: palettes have nothing to do there.
void palette_state_hook(PaletteRecord*) {}

void resize_window(PaletteRecord* palette, int16_t width, int16_t height, bool update)
{
    if (palette->window != nullptr)
        OktSizeWindow(palette->window, width, height, update);
}

// The sizes and closed byte that fold together: the palette's, or its
// current state's.
struct FoldSizes {
    // Points into the live record, so a fold is remembered there; the sizes beside it are copies.
    uint8_t* closed;
    int16_t closed_width;
    int16_t width;
    int16_t closed_height;
    int16_t height;
};

FoldSizes fold_sizes(PaletteRecord* palette)
{
    if (PaletteStateRecord* state = palette->current_state_record)
        return {&state->closed, state->closed_width, state->width, state->closed_height, state->height};
    return {&palette->closed, palette->closed_width, palette->width, palette->closed_height, palette->height};
}

void fold_or_open(PaletteRecord* palette, const FoldSizes& sizes)
{
    if (*sizes.closed != 0) {
        *sizes.closed = 0;
        resize_window(palette, sizes.width, sizes.height, true);
    } else {
        *sizes.closed = 1;
        // Folding by height comes first, and by width only when the height would not change. With
        // height 200 and closed height 20 the window shrinks to 20 at full width; with closed
        // height 0 and closed width 30 it becomes 30 wide at full height.
        if (sizes.closed_height > 0 && sizes.closed_height != sizes.height)
            resize_window(palette, sizes.width, sizes.closed_height, true);
        else if (sizes.closed_width > 0)
            resize_window(palette, sizes.closed_width, sizes.height, true);
    }
    invalidate_palette_window(palette);
}

bool cannot_fold(const FoldSizes& sizes)
{
    return sizes.closed_height <= 0 && sizes.closed_width <= 0;
}

} // namespace

void invalidate_palette_window(const PaletteRecord* palette)
{
    if (palette->window == nullptr)
        return;
    // Invalidation works on the current port, so the palette's window is made current and the
    // caller's port put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(palette->window);
    OktInvalRect(&palette->window->portRect);
    OktSetPort(saved);
}

void set_objects_visible(const TQueue* objects, bool visible)
{
    if (objects == nullptr)
        return;
    for_each_in_added_order<palette_obj>(*objects,
                                         [visible](palette_obj* object) { object->SetVisible(visible); });
}

PaletteStateRecord* find_palette_state(const PaletteRecord* palette, int16_t number)
{
    PaletteStateRecord* found = nullptr;
    for_each_in_added_order<PaletteStateRecord>(palette->states, [&](PaletteStateRecord* state) {
        // The walk has no early exit, so the null test makes the first added state win when
        // numbers repeat.
        if (found == nullptr && state->number == number)
            found = state;
    });
    return found;
}

void size_palette_window(PaletteRecord* palette, bool update)
{
    const FoldSizes sizes = fold_sizes(palette);
    // A closed byte without a positive closed height leaves the window at its full height.
    const bool folded = *sizes.closed != 0 && sizes.closed_height > 0;
    resize_window(palette, sizes.width, folded ? sizes.closed_height : sizes.height, update);
}

// Number 0 stands for the palette without a state, so it needs no lookup and clears the state
// record.
void set_palette_state(PaletteRecord* palette, int16_t number, bool bring_to_front)
{
    if (palette == nullptr)
        return;
    // Checked first, so that an unknown number leaves the shown state alone.
    PaletteStateRecord* state = number == 0 ? nullptr : find_palette_state(palette, number);
    if (number != 0 && state == nullptr)
        return;
    // Must run before the state changes, while current_objects still gives the objects being left;
    // the later call shows those of the new state.
    set_objects_visible(palette->current_objects(), false);
    invalidate_palette_window(palette);
    if (bring_to_front && palette->window != nullptr)
        select_window_object(palette->window);
    palette->current_state = number;
    palette->current_state_record = state;
    palette_state_hook(palette);
    size_palette_window(palette, true);
    if (palette->window != nullptr) {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(palette->window);
        // The clip is set after the resize, so that it matches the port rectangle of the new size.
        OktClipRect(&palette->window->portRect);
        OktSetPort(saved);
    }
    set_objects_visible(palette->current_objects(), true);
    invalidate_palette_window(palette);
}

void toggle_palette_closed_state(PaletteRecord* palette)
{
    if (palette == nullptr || g_palette_list.list_empty())
        return;
    const FoldSizes sizes = fold_sizes(palette);
    // Without a state, a palette that has no closed size is brought to the front and redrawn
    // instead of folded. With a state, folding needs the foldable flag; a palette that lacks it
    // but has a closed size is left untouched.
    if (palette->current_state == 0 || palette->current_state_record == nullptr) {
        if (cannot_fold(sizes))
            set_palette_state(palette, 0, true);
        else
            fold_or_open(palette, sizes);
        return;
    }
    if ((palette->palette_flags & kPaletteFoldable) != 0)
        fold_or_open(palette, sizes);
    else if (cannot_fold(sizes))
        invalidate_palette_window(palette);
}

// Key -1 means no link, so it matches nothing.
void highlight_linked_objects(PaletteStateRecord* state, int16_t key, int16_t value, bool on, bool redraw)
{
    if (state == nullptr || key == -1)
        return;
    OktRect area{};
    bool matched = false;
    for_each_in_added_order<palette_obj>(state->objects, [&](palette_obj* object) {
        if (object->link_key != key)
            return;
        object->flags = on ? (object->flags | kObjHighlighted) : (object->flags & ~uint32_t(kObjHighlighted));
        // The type is tested before the cast because only this class has a split; -1 clears it.
        if (object->type == kRectFlatColorObject)
            static_cast<rect_flat_color_object*>(object)->split = on ? value : int16_t(-1);
        // The first match supplies the area outright, so the zeroed rectangle never enters a
        // union.
        if (matched)
            OktUnionRect(&area, &object->draw_rect, &area);
        else
            area = object->draw_rect;
        matched = true;
    });
    PaletteRecord* owner = state->owner;
    // A state that is not showing keeps its new flags but draws nothing.
    if (redraw && matched && owner != nullptr && owner->current_state_record == state)
        draw_palette_objects(owner, &area, 0);
}

void layout_controls_palette()
{
    PaletteRecord* controls = palette_by_number(kControlsPaletteNumber);
    if (controls == nullptr)
        return;
    for_each_in_added_order<PaletteStateRecord>(controls->states, [](PaletteStateRecord* state) {
        // Closed and open sizes are equal, so folding does not change the bar's measures.
        state->closed_height = kControlsBarHeight;
        state->height = kControlsBarHeight;
        state->closed_width = kControlsBarWidth;
        state->width = kControlsBarWidth;
        int16_t x = kControlsFirstX;
        for_each_in_added_order<palette_obj>(state->objects, [&x](palette_obj* object) {
            // Fitting can change the rectangle, so it comes before the object is measured.
            object->FitToContent();
            const int16_t width = int16_t(object->draw_rect.right - object->draw_rect.left);
            const int16_t height = int16_t(object->draw_rect.bottom - object->draw_rect.top);
            // Centres the object vertically. In a bar 30 high, an object 20 high gets top 5; one
            // 34 high would get -2 and is put at 0.
            int16_t top = int16_t((kControlsBarHeight - height) / 2);
            if (top < 1)
                top = 0;
            object->MoveRectsBy(int16_t(x - object->draw_rect.left), int16_t(top - object->draw_rect.top));
            // Starting at 10 with a width of 24 and a gap of 4, the next object begins at 38, or
            // at 34 when the flag drops the gap.
            x = int16_t(x + width + ((object->flags & kObjNoControlsGap) != 0 ? 0 : kControlsGap));
        });
    });
}
