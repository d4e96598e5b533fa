#include "shell/property_bar.h"

#include <new>
#include <vector>

#include "brush/brush_state.h"
#include "brush/brushstate_services.h"
#include "brush/method_categories.h"
#include "brush/variant_record.h"
#include "palettes/edit_text_object.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "palettes/slider_object.h"
#include "palettes/text_object.h"
#include "palettes/vertical_divider_object.h"
#include "platform/okt_resources.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"

namespace {

// The bar's section that holds the brush controls.
constexpr int16_t kBrushSection = 4;
constexpr int16_t kLabelList = 9877;
constexpr int16_t kEndOfRow = -1;
constexpr int16_t kDividerItem = 0;
constexpr int16_t kFirstFreeSlot = 4;
constexpr int16_t kFirstGap = 6;      // from the anchor's right edge
constexpr int16_t kLabelFieldGap = 2; // between an item's label and its field
constexpr int16_t kItemGap = 6;       // after each item
constexpr int kBrushMethodCount = 9;  // 0..8, 8 the plug-in method
constexpr int kLastDabType = 22;
constexpr int16_t kGrainItem = 4, kSecondGrainItem = 5;
constexpr int16_t kSecondOpacityItem = 7;

// The state each item's field shows, by item (0 is the divider).
constexpr int kItemStates[] = {-1, 68, 14, 142, 47, 47, 64, 64, 69, 45, 46, 74, 72, 78, 348, 349};

struct FreeSlots {
    int16_t items[3] = {kEndOfRow, kEndOfRow, kEndOfRow};
};

constexpr FreeSlots slots(int16_t a, int16_t b = kEndOfRow, int16_t c = kEndOfRow)
{
    return FreeSlots{{a, b, c}};
}

// The static dab types 0 to 3 go by method.
FreeSlots static_dab_slots(int dab_type, int method, PropertyBarRow& row)
{
    if (method == 7)
        return slots(14, 15);
    if (method == 8) {
        row[1] = kSecondOpacityItem;
        return slots(3);
    }
    const bool well_methods = method == 0 || method == 1 || method == 4;
    if (dab_type == 0)
        return well_methods ? slots(1, 2, 3) : slots(3);
    if (dab_type == 1)
        return slots(3);
    if (method == 3)
        row[2] = kSecondGrainItem;
    return well_methods ? slots(1, 2, 3) : slots(3);
}

FreeSlots dynamic_dab_slots(int dab_type, int brush_source)
{
    if (dab_type <= 7)
        return slots(1, 2, 9);
    if (dab_type == 8 || dab_type == 22)
        return slots(11, 10, 9);
    if (dab_type <= 11)
        return slots(1, 2);
    if (dab_type == 12)
        return brush_source == 0 || brush_source == 5 ? slots(1, 2) : FreeSlots{};
    if (dab_type <= 17)
        return slots(12, 13, 9);
    return slots(9);
}

PaletteStateRecord* brush_section(PaletteRecord** bar)
{
    *bar = g_palette_window_table.size() > size_t(kControlsPaletteNumber)
               ? g_palette_window_table[size_t(kControlsPaletteNumber)]
               : nullptr;
    return *bar == nullptr ? nullptr : find_palette_state(*bar, kBrushSection);
}

bool in_row(const palette_obj* object)
{
    return (object->flags & kPropertyBarRowFlag) != 0;
}

// Nothing keeps a pointer to the object once it is gone: not the focus (a
// field being typed into), not the hot object, not a state's bindings.
void delete_row_object(palette_obj* object)
{
    forget_palette_object(object);
    object->BindState(false);
    object->unlink();
    delete object;
}

int16_t next_object_number(const PaletteStateRecord& section)
{
    int16_t highest = 0;
    for_each_in_added_order<palette_obj>(section.objects, [&highest](palette_obj* object) {
        if (object->id > highest)
            highest = object->id;
    });
    return int16_t(highest + 1);
}

int16_t width_of(const palette_obj& object)
{
    return int16_t(object.draw_rect.right - object.draw_rect.left);
}

// Places objects left to right at x, each centred in the bar's height.
struct RowPlacer {
    int16_t x = 0;

    void place(palette_obj& object)
    {
        object.FitToContent();
        const int16_t height = int16_t(object.draw_rect.bottom - object.draw_rect.top);
        const int16_t top = int16_t((kControlsBarHeight - height) / 2);
        object.MoveRectsBy(int16_t(x - object.draw_rect.left), int16_t(top - object.draw_rect.top));
        x = int16_t(x + width_of(object));
    }
};

// Builds the row's objects, in order, for the section of `bar`.
class RowBuilder {
  public:
    RowBuilder(PaletteRecord* bar, PaletteStateRecord* section, int16_t x)
        : bar_(bar), section_(section), number_(next_object_number(*section)), placer_{x}
    {
    }

    void add_item(int16_t item)
    {
        if (item == kDividerItem) {
            add(new (std::nothrow) vertical_divider_object(number_, kPropertyBarRowFlag, bar_, section_));
        } else if (const slider_object* slider = field_template(item)) {
            uint8_t label[256] = {};
            OktGetIndString(label, kLabelList, item);
            static const uint8_t kNoText[] = {0};
            add(text_object::text_object_FromCode(number_, kPropertyBarRowFlag, bar_, section_, nullptr,
                                                  label, kNoText, kNoText));
            placer_.x = int16_t(placer_.x + kLabelFieldGap);
            auto* field = new (std::nothrow) edit_text_object(*slider, bar_, section_);
            if (field != nullptr) {
                // A copy of the slider, but a member of the bar's section alone.
                field->flags |= kPropertyBarRowFlag;
                field->state = section_->number;
                field->container = nullptr;
            }
            add(field);
        }
        placer_.x = int16_t(placer_.x + kItemGap);
    }

    std::vector<palette_obj*>& objects() { return objects_; }
    int16_t x() const { return placer_.x; }

  private:
    // The slider whose range, step and command the item's field copies; an
    // item without one shows nothing, not a label naming a missing field.
    static const slider_object* field_template(int16_t item)
    {
        palette_obj* found = find_bound_object_kind8(kItemStates[item]);
        return found != nullptr && found->type == kSliderObject ? static_cast<const slider_object*>(found)
                                                                : nullptr;
    }

    void add(palette_obj* object)
    {
        if (object == nullptr)
            return;
        object->id = number_++;
        placer_.place(*object);
        objects_.push_back(object);
    }

    PaletteRecord* bar_;
    PaletteStateRecord* section_;
    int16_t number_;
    RowPlacer placer_;
    std::vector<palette_obj*> objects_;
};

// Links the row just after the anchor in the section's order and moves the
// section's other objects after it, so that the fixed controls that follow
// the anchor stay beside the row instead of under it.
void link_row(PaletteStateRecord& section, palette_obj& anchor, const std::vector<palette_obj*>& row,
              int16_t x)
{
    std::vector<palette_obj*> following;
    for (TQueue* n = anchor.newer(&section.objects); n != nullptr; n = n->newer(&section.objects))
        following.push_back(static_cast<palette_obj*>(n));
    for (palette_obj* object : following)
        object->unlink();
    for (palette_obj* object : row)
        section.objects.insert_first(object);
    RowPlacer placer{x};
    for (palette_obj* object : following) {
        section.objects.insert_first(object);
        const int16_t top = object->draw_rect.top;
        placer.place(*object);
        object->MoveRectsBy(0, int16_t(top - object->draw_rect.top));
        placer.x = int16_t(placer.x + ((object->flags & kObjNoControlsGap) != 0 ? 0 : kControlsGap));
    }
}

bool layout_routine(const CommandCall&)
{
    layout_property_bar();
    return true;
}

} // namespace

PropertyBarRow property_bar_row(int dab_type, int brush_method, int brush_source)
{
    PropertyBarRow row{8, 6, kGrainItem, kDividerItem, kEndOfRow, kEndOfRow, kEndOfRow};
    FreeSlots free;
    if (dab_type >= 0 && dab_type <= 3) {
        if (brush_method >= 0 && brush_method < kBrushMethodCount)
            free = static_dab_slots(dab_type, brush_method, row);
    } else if (dab_type > 3 && dab_type <= kLastDabType) {
        free = dynamic_dab_slots(dab_type, brush_source);
    }
    for (int i = 0; i < 3; ++i)
        row[size_t(kFirstFreeSlot + i)] = free.items[i];
    return row;
}

void layout_property_bar()
{
    PaletteRecord* bar = nullptr;
    PaletteStateRecord* section = brush_section(&bar);
    if (section == nullptr)
        return;
    std::vector<palette_obj*> old_row;
    for_each_in_added_order<palette_obj>(section->objects, [&old_row](palette_obj* object) {
        if (in_row(object))
            old_row.push_back(object);
    });
    for (palette_obj* object : old_row)
        delete_row_object(object);
    auto* anchor = static_cast<palette_obj*>(section->objects.last());
    if (anchor == nullptr)
        return;

    const PropertyBarRow row =
        property_bar_row(current_variant.dab_type, current_brush_method(), current_variant.brush_source);
    const bool grain = current_method_uses_grain();
    RowBuilder builder(bar, section, int16_t(anchor->draw_rect.right + kFirstGap));
    for (const int16_t item : row) {
        if (item == kEndOfRow)
            break;
        if (!grain && (item == kGrainItem || item == kSecondGrainItem))
            continue;
        builder.add_item(item);
    }
    link_row(*section, *anchor, builder.objects(), builder.x());
    invalidate_palette_window(bar);
}

void bind_property_bar_commands()
{
    bind_command_routine("layout_property_bar", layout_routine);
}
