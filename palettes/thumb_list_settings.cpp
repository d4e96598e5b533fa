// palettes/thumb_list_settings.cpp: the thumbnail sizes of the layers and
// channels lists, their menu items and their stored form.
#include "palettes/thumb_list.h"

#include "palettes/palette_prefs_records.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"

namespace {

// Keeps one size choice, 0 to 3, for each of the two lists and carries it between the menus,
// memory and the preferences file. A menu command reaches its setter through a bound routine; the
// setter turns the item into a choice, moves the check mark and redraws the objects bound to that
// list's state. SetMenus prepares this at start-up, and SaveSizes writes the choices back through
// the same four-byte form that loading decodes.
constexpr OktResType kThumbSizeType = OktFourCC("ThSz");
constexpr int16_t kLayerRecordId = 1;
constexpr int16_t kMaskRecordId = 2;
constexpr int32_t kDefaultChoice = 1;
constexpr int32_t kChoiceCount = 4;
constexpr int16_t kFirstLayerItem = 5;
constexpr int16_t kFirstMaskItem = 14;
constexpr int kLayerListState = 182;
constexpr int kMaskListState = 212;

int32_t load_choice(int16_t id)
{
    // A missing record and one that fails to decode both end in the default, so a choice loaded
    // here is always within 0..3.
    const auto bytes = read_list_record(kThumbSizeType, id);
    if (!bytes)
        return kDefaultChoice;
    return decode_thumb_size_record(*bytes).value_or(kDefaultChoice);
}

// A menu command for one list: nothing unless it names another choice.
bool choose(int32_t& choice, int16_t item, int16_t first_item)
{
    // Items count from the list's first one: layer item 7 gives 7 - 5 = 2, the 64-pixel size,
    // while item 4 gives -1 and is refused.
    const int32_t chosen = item - first_item;
    if (chosen < 0 || chosen >= kChoiceCount || chosen == choice)
        return false;
    choice = chosen;
    return true;
}

} // namespace

int16_t CThumbListSettings::SizeOfChoice(int32_t choice)
{
    switch (choice) {
    case 1:
        return 32;
    case 2:
        return 64;
    case 3:
        return 96;
    default:
        return 14;
    }
}

void CThumbListSettings::SetMenus(OktMenuHandle layers, OktMenuHandle masks)
{
    layer_menu = layers;
    mask_menu = masks;
    // Loading comes before checking, so the check marks show the stored choices and not the
    // defaults.
    LoadSizes();
    check_menus();
}

void CThumbListSettings::LoadSizes()
{
    layer_size_choice = load_choice(kLayerRecordId);
    mask_size_choice = load_choice(kMaskRecordId);
}

void CThumbListSettings::SaveSizes()
{
    (void)write_list_record(kThumbSizeType, kLayerRecordId, encode_thumb_size_record(layer_size_choice));
    (void)write_list_record(kThumbSizeType, kMaskRecordId, encode_thumb_size_record(mask_size_choice));
}

void CThumbListSettings::SetLayerThumbSize(int16_t item)
{
    // Picking the current size again stops here, which spares a redraw of the whole list.
    if (!choose(layer_size_choice, item, kFirstLayerItem))
        return;
    check_menus();
    redraw_state_objects(kLayerListState, true);
}

void CThumbListSettings::SetMaskThumbSize(int16_t item)
{
    if (!choose(mask_size_choice, item, kFirstMaskItem))
        return;
    check_menus();
    redraw_state_objects(kMaskListState, true);
}

void CThumbListSettings::check_menus() const
{
    // The last item is inclusive: 5 + 4 - 1 = 8 for layers and 14 + 4 - 1 = 17 for masks.
    check_menu_choice(layer_menu, kFirstLayerItem, kFirstLayerItem + kChoiceCount - 1, layer_size_choice);
    check_menu_choice(mask_menu, kFirstMaskItem, kFirstMaskItem + kChoiceCount - 1, mask_size_choice);
}

CThumbListSettings& get_thumb_list_settings()
{
    static CThumbListSettings settings;
    return settings;
}

std::vector<uint8_t> encode_thumb_size_record(int32_t choice)
{
    const auto value = uint32_t(choice);
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

std::optional<int32_t> decode_thumb_size_record(std::span<const uint8_t> bytes)
{
    if (bytes.size() != 4)
        return std::nullopt;
    // Each byte is widened to unsigned before its shift, so a high first byte cannot overflow a
    // signed int; it comes out negative and is refused by the range test.
    const auto value = int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
                               uint32_t(bytes[3]));
    if (value < 0 || value >= kChoiceCount)
        return std::nullopt;
    return value;
}

namespace {

// The menu commands carry the menu key: the item picked is its low half.
bool layer_size_routine(const CommandCall& call)
{
    // The routine answers true even when the setter ignores the item, as the setter reports
    // nothing back.
    get_thumb_list_settings().SetLayerThumbSize(call.request.menu_item());
    return true;
}

bool mask_size_routine(const CommandCall& call)
{
    get_thumb_list_settings().SetMaskThumbSize(call.request.menu_item());
    return true;
}

} // namespace

void bind_thumb_size_commands()
{
    bind_command_routine("CThumbListSettings::SetLayerThumbSize", layer_size_routine);
    bind_command_routine("CThumbListSettings::SetMaskThumbSize", mask_size_routine);
}
