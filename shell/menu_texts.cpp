// shell/menu_texts.cpp: the two-form texts of the menu items that follow a
// state, as a table: the command index, the string list, the text shown
// while the state holds and the text shown otherwise.
#include "shell/menu_texts.h"

#include "color/color_set_palette.h"
#include "shell/grid.h"
#include "shell/palette_visibility.h"

#include <iterator>

#include "color/current_colors.h"
#include "effects/annotate.h"
#include "layers/mask_records.h"
#include "layers/selection_commands.h"
#include "mosaic/clone_source.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/enable_rule_selection.h"
#include "script/enable_rule_services.h"
#include "script/menu_services.h"
#include "script/recording_control.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/rulers.h"

namespace {

FloaterRecord* front_current_floater()
{
    const DocumentRecord* document = front_document();
    return document != nullptr ? document->current_floater : nullptr;
}

bool front_impasto_shown()
{
    const DocumentRecord* document = front_document();
    return document != nullptr && document->impasto_shown != 0;
}

// Both tests must pass: without a usable tracing paper and a source to clone from, item 11 shows
// its off text.
bool tracing_paper_shown()
{
    return tracing_paper_usable() && can_clone_from_source();
}

bool current_floater_locked()
{
    const FloaterRecord* floater = front_current_floater();
    return floater != nullptr && (floater->flags & kFloaterLocked) != 0;
}

// Without a front document the summary is not asked for, and an empty selection counts as false
// through any_shape.
bool selection_is_all_shapes()
{
    if (front_document() == nullptr)
        return false;
    FloaterSelectionSummary summary;
    return summarize_selected_floaters(&summary) && summary.any_shape && summary.all_shapes;
}

bool user_is_recording()
{
    return user_recording().recording != 0;
}

template <int16_t kElement> bool palette_visible()
{
    // Exactly 1 counts as visible; any other answer of the rule selects the row's off text.
    return palette_window_visible_rule(kElement) == 1;
}

// The perspective grid takes precedence, so items 91 and 92 are never both in their on form.
bool plain_grid_shown()
{
    return (grid_shown != 0) && !perspective_grid_on();
}

bool color_set_small()
{
    // A count of 1 or 2 is small; 0 and 3 or more are not.
    const int16_t count = color_set_count();
    return count == 1 || count == 2;
}

// No current floater, or one without a mask, gives false. Only an existing mask whose enabled
// field is 0 selects entry 210 for item 149.
bool layer_mask_disabled()
{
    const FloaterRecord* floater = front_current_floater();
    const auto* mask =
        floater != nullptr ? static_cast<const LayerMaskRecord*>(floater->layer_mask) : nullptr;
    return mask != nullptr && mask->layer_mask_enabled == 0;
}

struct MenuText {
    int16_t index;
    int16_t list;
    int16_t when_on, when_off;
    bool (*on)();
};

// In row {10, 800, 6, 5, ...}, command 10 shows entry 6 of list 800 while front_impasto_shown() is
// true and entry 5 otherwise. Rows 102 and 143 share entries 15 and 16 in opposite order, so keep
// the on entry first.
constexpr MenuText kMenuTexts[] = {
    {10, 800, 6, 5, front_impasto_shown},        {11, 800, 4, 3, tracing_paper_shown},
    {35, 400, 44, 43, current_floater_locked},   {47, 1, 554, 553, selection_is_all_shapes},
    {58, 1, 338, 337, user_is_recording},        {59, 400, 46, 45, palette_visible<1>},
    {60, 400, 48, 47, palette_visible<2>},       {61, 400, 54, 53, palette_visible<3>},
    {65, 400, 56, 55, color_set_window_visible}, {91, 1, 497, 496, plain_grid_shown},
    {92, 400, 154, 153, perspective_grid_on},    {102, 400, 16, 15, color_set_small},
    {143, 400, 15, 16, printable_colors_only},   {149, 400, 210, 209, layer_mask_disabled},
    {67, 1, 194, 193, palettes_hidden},
};

// Items whose owner words the text itself.
struct MenuTextRoutine {
    int16_t index;
    void (*text)(uint8_t* text);
};

constexpr MenuTextRoutine kMenuTextRoutines[] = {
    {kMarqueeCommandIndex, marquee_menu_text},
    {kRulersMenuTextIndex, rulers_menu_text},
    {kGuidesMenuTextIndex, guides_menu_text},
    {kAnnotationsMenuTextIndex, annotation_menu_text},
};

// The link in place before ours answers the indexes this table does not hold.
void (*g_other_state_texts)(int16_t index, uint8_t* text) = nullptr;

} // namespace

// Looks in the routines first, then in the table, then asks the earlier link. With no earlier link
// the text becomes an empty counted string, so the caller's buffer never keeps a previous text.
void menu_state_text(int16_t index, uint8_t* text)
{
    for (const MenuTextRoutine& row : kMenuTextRoutines) {
        if (row.index == index) {
            row.text(text);
            return;
        }
    }
    for (const MenuText& row : kMenuTexts) {
        if (row.index == index) {
            // The state is asked for at each call and not cached, so the text follows it without
            // any notification.
            OktGetIndString(text, row.list, row.on() ? row.when_on : row.when_off);
            return;
        }
    }
    if (g_other_state_texts != nullptr)
        g_other_state_texts(index, text);
    else
        text[0] = 0;
}

void bind_menu_texts()
{
    MenuCommandLinks& links = menu_command_links();
    // A second binding would save menu_state_text as its own predecessor, and an index found in
    // neither table would then recurse without end.
    if (links.state_text == menu_state_text)
        return;
    g_other_state_texts = links.state_text;
    links.state_text = menu_state_text;
}
