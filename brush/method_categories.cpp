// brush/method_categories.cpp: method numbers to popup positions and back,
// and the controls that follow the method.
#include "brush/method_categories.h"

#include <span>

#include "brush/brush_state.h"
#include "brush/brushstate_services.h"
#include "brush/dab_type_controls.h"
#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "brush/variant_diff.h"
#include "brush/variant_record.h"
#include "palettes/popup_object.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "script/state_groups.h"

// These two numbers are what the popups show. method_place turns a method number into the pair,
// method_at turns the pair back, and update_method_controls writes the result to the current
// variant's pen_type. Change them through the setters, which also pass the value to the matching
// state.
int16_t brush_method_category = 0;
int16_t brush_submethod = 0;

namespace {

constexpr int kStateBrushMethod = 53;
constexpr int kStateBrushSubmethod = 75;
constexpr int kStateDirectionGrain = 33;
constexpr int kStateBrushGrain = 47;
constexpr int kStateBrushGrainRandom = 48;
constexpr int kStateExpressionGrain = 158;
constexpr int kStateExpressionGrainInvert = 159;
// 2150 + 8 = 2158, the id a popup holds while it shows the plug-in methods;
// apply_brush_method_category compares against it.
constexpr int16_t kLastSubmethodMenu = kSubmethodMenuBase + kPluginMethodCategory;
constexpr uint8_t kGrainFromDirection = 3;

// The order in each list is the submethod order: method 21 sits at index 2, so it is shown as
// category 0, submethod 2. Moving an entry changes which method a given submethod selects. Each
// number appears in one list only, so the search order in method_place does not affect its result.
constexpr int16_t kCategory0[] = {3, 6, 21, 9, 10};
constexpr int16_t kCategory1[] = {1, 2, 4, 5, 7, 8};
constexpr int16_t kCategory2[] = {15, 19, 20, 16, 34};
constexpr int16_t kCategory3[] = {17, 26, 25, 27};
constexpr int16_t kCategory5[] = {13, 11, 14, 12, 18};
constexpr int16_t kCategory6[] = {22, 24, 23};
constexpr int16_t kCategory7[] = {35, 37, 36};
// The mask methods are shown as category-1 methods: these submethods.
constexpr int16_t kMaskMethods[] = {29, 28, 30, 31, 32, 33};
// Paired by index with kMaskMethods: method 30 is at index 2 and is shown as submethod 5. Reading
// category 1, submethod 5 back through method_at gives 8, the method of the list, not the mask
// method.
constexpr int16_t kMaskSubmethods[] = {0, 1, 5, 4, 3, 0};
static_assert(std::size(kMaskMethods) == std::size(kMaskSubmethods));

// The list a category's submethods index; category 4 borrows category 1's,
// category 8 (plug-ins) has none.
std::span<const int16_t> category_list(int16_t category)
{
    switch (category) {
    case 0:
        return kCategory0;
    case 1:
    case 4:
        return kCategory1;
    case 2:
        return kCategory2;
    case 3:
        return kCategory3;
    case 5:
        return kCategory5;
    case 6:
        return kCategory6;
    case 7:
        return kCategory7;
    default:
        // An empty list makes position_in return -1 and submethod_fits return false, so an unknown
        // category needs no test of its own there.
        return {};
    }
}

int16_t position_in(std::span<const int16_t> list, int16_t method)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == method)
            return int16_t(i);
    return -1;
}

bool submethod_fits(int16_t category, int16_t submethod)
{
    // Plug-in submethods have no list. The bound is 32767 - 100 = 32667, so that 100 + submethod
    // still fits in int16_t.
    if (category == kPluginMethodCategory)
        return submethod >= 0 && submethod <= INT16_MAX - kPluginMethodBase;
    return submethod >= 0 && std::size_t(submethod) < category_list(category).size();
}

// Null when no popup is bound to the submethod state; both callers then return before they touch a
// menu.
popup_object* submethod_popup()
{
    return static_cast<popup_object*>(find_bound_popup(kStateBrushSubmethod));
}

// Gives the popup the submethod menu of the category (category 8: the
// plug-in method menu, which the popup does not own).
void bind_submethod_menu(popup_object* popup, int16_t category, int16_t menu_id)
{
    // The flag is set or cleared at each rebinding, so a popup that goes from the plug-ins to a
    // listed category does not keep it.
    if (category == kPluginMethodCategory) {
        popup->binding.mode |= kPopupCallerMenu;
        popup_item_set_menu(&popup->binding, -1, plugin_method_menu());
    } else {
        popup->binding.mode &= uint8_t(~kPopupCallerMenu);
        OktMenuHandle menu = OktGetMenu(menu_id);
        if (menu != nullptr)
            OktInsertMenu(menu, kOktHierMenu);
        popup_item_set_menu(&popup->binding, menu != nullptr ? menu_id : int16_t(-1), menu);
    }
    // Kept for the next change of category, which deletes the menu with this id unless it is the
    // plug-in one.
    popup->menu_id = int16_t(kSubmethodMenuBase + category);
}

bool method_popups_apply()
{
    const BrushVariant& v = current_variant;
    return (v.dab_type <= kLastStaticDabType && v.stroke_type != kStrokeImageHose) ||
           (v.dab_type == kDabRendered && v.brush_source == kBrushSourcePatternOpacity);
}

void enable_grain_controls()
{
    const bool grain = current_method_uses_grain();
    enable_state_objects(grain, kStateExpressionGrain, true);
    enable_state_objects(grain, kStateExpressionGrainInvert, true);
    enable_state_objects(grain, kStateBrushGrainRandom, true);
    enable_state_objects(grain, kStateBrushGrain, true);
    enable_state_objects(grain && current_variant.grain_animator == kGrainFromDirection, kStateDirectionGrain,
                         true);
}

} // namespace

// Plug-in numbers are split by arithmetic: 103 becomes category 8, submethod 3. The others are
// looked up in the lists. Category 4 is never the answer, because its list is category 1's. The
// place is written only on success.
bool method_place(int16_t method, MethodPlace* place)
{
    if (method >= kPluginMethodBase) {
        *place = MethodPlace{kPluginMethodCategory, int16_t(method - kPluginMethodBase)};
        return true;
    }
    for (int16_t category : {0, 1, 2, 3}) {
        if (int16_t at = position_in(category_list(category), method); at >= 0) {
            *place = MethodPlace{category, at};
            return true;
        }
    }
    if (int16_t at = position_in(kMaskMethods, method); at >= 0) {
        *place = MethodPlace{1, kMaskSubmethods[at]};
        return true;
    }
    for (int16_t category : {5, 6, 7}) {
        if (int16_t at = position_in(category_list(category), method); at >= 0) {
            *place = MethodPlace{category, at};
            return true;
        }
    }
    return false;
}

int16_t method_at(MethodPlace place)
{
    if (place.category < 0 || place.category >= kMethodCategoryCount ||
        !submethod_fits(place.category, place.submethod))
        return -1;
    if (place.category == kPluginMethodCategory)
        return int16_t(kPluginMethodBase + place.submethod);
    return category_list(place.category)[std::size_t(place.submethod)];
}

bool set_method_from_variant(int16_t method)
{
    MethodPlace place;
    if (!method_place(method, &place))
        return false;
    // The category goes first because set_brush_submethod checks against the current one. Method
    // 34 is category 2, submethod 4; with category 6 still set, whose list has three entries, that
    // 4 would be refused.
    set_brush_method_category(place.category);
    set_brush_submethod(place.submethod);
    return true;
}

void sync_method_from_variant()
{
    (void)set_method_from_variant(current_variant.pen_type);
    // This runs even when the method was refused; the popups are then refreshed from the pair
    // already held.
    update_method_popups();
}

// The submethod is left alone and may lie outside the new category's list until it is set too;
// method_at returns -1 for such a pair.
void set_brush_method_category(int16_t category)
{
    if (category < 0 || category >= kMethodCategoryCount)
        return;
    brush_method_category = category;
    set_state_value(kStateBrushMethod, category, true);
}

// A submethod that does not fit the current category leaves both the variable and the state
// unchanged.
void set_brush_submethod(int16_t submethod)
{
    if (!submethod_fits(brush_method_category, submethod))
        return;
    brush_submethod = submethod;
    set_state_value(kStateBrushSubmethod, submethod, true);
}

int16_t current_brush_method()
{
    return brush_method_category;
}

void apply_brush_method_category()
{
    const int16_t category = brush_method_category;
    // Done before the popup lookup, so the submethod changes even when no popup is bound. Category
    // 2, for example, starts at its second method, 19.
    set_brush_submethod(category == kPluginMethodCategory ? 0 : 1);
    popup_object* popup = submethod_popup();
    if (popup == nullptr)
        return;
    // The plug-in method menu is the plug-in host's: it is never taken out.
    if (popup->menu_id != kLastSubmethodMenu)
        OktDeleteMenu(popup->menu_id);
    // Category 4 uses category 1's menu, 2151, as it shares that category's list.
    const int16_t menu_id = int16_t(kSubmethodMenuBase + (category == 4 ? 1 : category));
    bind_submethod_menu(popup, category, menu_id);
    set_state_value(kStateBrushMethod, category, true);
    update_method_controls();
}

void update_method_popups()
{
    popup_object* popup = submethod_popup();
    if (popup == nullptr)
        return;
    const int16_t category = brush_method_category;
    if (category != kPluginMethodCategory)
        OktDeleteMenu(popup->menu_id);
    bind_submethod_menu(popup, category, int16_t(kSubmethodMenuBase + category));
    const bool enable = method_popups_apply();
    enable_state_objects(enable, kStateBrushMethod, true);
    enable_state_objects(enable, kStateBrushSubmethod, true);
    set_state_value(kStateBrushMethod, category, true);
    set_state_value(kStateBrushSubmethod, brush_submethod, true);
    update_method_controls();
}

void update_method_controls()
{
    BrushVariant& v = current_variant;
    const int16_t method = method_at(MethodPlace{brush_method_category, brush_submethod});
    // A pair that names no method gives -1, and pen_type keeps its value. The write has to precede
    // record_variant_method, which reads pen_type.
    if (method >= 0)
        v.pen_type = method;
    select_paint_procs();
    record_variant_method();
    restrict_impasto_draw_to();
    enable_watercolor_controls(
        v.wet != 0 || (v.dab_type >= kDabWaterColorCamelHair && v.dab_type <= kDabWaterColorAirbrush), true);
    enable_clone_controls(brush_method_category == kMethodCategoryCloning || v.clone_sample != 0, true);
    enable_grain_controls();
    bind_current_plugin_brush();
    pack_plugin_brush_data(v);
    update_brush_caution();
}

void record_variant_method()
{
    const int16_t method = current_variant.pen_type;
    // Methods below 100 are recorded by number, plug-in methods by the name of the bound brush,
    // which is why the binding is refreshed before the name is asked for.
    if (method < kPluginMethodBase) {
        record_param16(kExtendedMethod, method);
        return;
    }
    bind_current_plugin_brush();
    if (const uint8_t* name = current_plugin_brush_name())
        record_pstring_token(kTokenPluginMethod, name);
    else
        record_param16(kExtendedMethod, kMethodWithoutPlugin);
}

MethodPopupFill method_category_popup_fill()
{
    // Item values count from one: category 0 selects item 1.
    return MethodPopupFill{kCategoryMenuId, int16_t(brush_method_category + 1)};
}

MethodPopupFill submethod_popup_fill()
{
    return MethodPopupFill{int16_t(kSubmethodMenuBase + brush_method_category), int16_t(brush_submethod + 1)};
}
