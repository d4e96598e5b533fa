/*
 * Looks up the entry points of an outline-font service by name and passes font queries on to them.
 * bind_type_manager fetches the service's export table and hands it to bind_type_manager_from,
 * which fills type_manager_entries and keeps it if the service says it is loaded. A query first
 * checks its slot with type_manager_entry_status, then casts the untyped pointer back and calls
 * it, so an unbound service gives a code instead of a call through null. unbind_type_manager
 * empties the table again unless the service answers that it is busy.
 */
#include "text/type_manager.h"

#include <cstring>
#include <iterator>

#include "text/outline_font_service.h"

TypeManagerEntry type_manager_entries[kTypeManagerSlotCount] = {};

namespace {

// By slot, as the 32-bit library exports them.
constexpr const char* kEntryNames[] = {
    nullptr, // is up: the 16-bit module's ATMIsUp
    "ATMProperlyLoaded",
    "ATMFinish",
    "ATMAddFontA",
    "ATMBBoxBaseXYShowTextA",
    "ATMBeginFontChange",
    "ATMForceFontChange",
    "ATMEndFontChange",
    "ATMEnumFontsA",
    "ATMEnumMMFontsA",
    "ATMFontAvailableA",
    "ATMFontSelected",
    "ATMFontStatusA",
    "ATMGetBuildStrA",
    "ATMGetFontBBox",
    "ATMGetFontPathsA",
    "ATMGetMenuNameA",
    "ATMGetOutlineA",
    "ATMGetOutlineW",
    "ATMGetPostScriptNameA",
    "ATMGetVersion",
    "ATMGetVersionExA",
    "ATMMakePFMA",
    "ATMMakePSSA",
    "ATMRemoveFontA",
    "ATMSelectObject",
    "ATMSetFlags",
    "ATMXYShowTextA",
};
// This compares lengths, not order: a slot's value indexes both arrays, so names and
// TypeManagerSlot must be reordered together.
static_assert(std::size(kEntryNames) == kTypeManagerSlotCount);

bool g_bound = false;
int32_t g_bindings = 0;

// The cast is unchecked, so Entry must be the type declared for that slot; a wrong pairing
// compiles and then calls with the wrong signature.
template <typename Entry> Entry entry(TypeManagerSlot slot)
{
    return reinterpret_cast<Entry>(type_manager_entries[size_t(slot)]);
}

void clear_entries()
{
    for (TypeManagerEntry& e : type_manager_entries)
        e = nullptr;
}

// Takes the first export whose name matches exactly, case included; unnamed exports are skipped,
// and null means no match.
TypeManagerEntry find_export(const TypeManagerExport* exports, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i)
        if (exports[i].name != nullptr && std::strcmp(exports[i].name, name) == 0)
            return exports[i].entry;
    return nullptr;
}

} // namespace

const char* type_manager_entry_name(TypeManagerSlot slot)
{
    return kEntryNames[size_t(slot)];
}

int32_t bind_type_manager()
{
    size_t count = 0;
    const TypeManagerExport* exports = outline_font_service_exports(&count);
    return bind_type_manager_from(exports, count);
}

int32_t bind_type_manager_from(const TypeManagerExport* exports, size_t count)
{
    if (g_bound)
        return 1;
    // A missing export stores null and does not stop the bind, so a service with fewer entry
    // points still binds and answers kTypeManagerMissingEntry for the others.
    for (size_t slot = 0; slot < kTypeManagerSlotCount; ++slot)
        if (kEntryNames[slot] != nullptr)
            type_manager_entries[slot] = find_export(exports, count, kEntryNames[slot]);
    // The service's own answer decides, so the table has to be filled first; on refusal it is
    // cleared so that no half-bound pointers remain.
    const auto loaded = entry<TypeManagerProperlyLoadedEntry>(TypeManagerSlot::kProperlyLoaded);
    if (loaded == nullptr || loaded() == 0) {
        clear_entries();
        return 0;
    }
    g_bound = true;
    ++g_bindings;
    return 1;
}

int32_t unbind_type_manager()
{
    if (!g_bound)
        return kTypeManagerNotBound;
    int32_t result = kTypeManagerNotBound;
    // A busy answer returns before the table is cleared, so the service stays usable and the
    // unbind can be tried again. A service bound without a finish entry is unbound all the same.
    if (const auto finish = entry<TypeManagerFinishEntry>(TypeManagerSlot::kFinish)) {
        result = finish();
        if (result == kTypeManagerBusy)
            return result;
    }
    clear_entries();
    g_bound = false;
    return result;
}

int32_t type_manager_bindings()
{
    return g_bindings;
}

int32_t type_manager_entry_status(TypeManagerSlot slot)
{
    // The pointer is tested first; g_bound only chooses which code explains a null one.
    if (type_manager_entries[size_t(slot)] != nullptr)
        return kTypeManagerOk;
    return g_bound ? kTypeManagerMissingEntry : kTypeManagerNotBound;
}

int32_t type_manager_enum_fonts(int32_t, TypeManagerFontCallback callback, void* data)
{
    // Binding is tested before the arguments, so a null callback on an unbound service answers -6,
    // not -102.
    if (const int32_t status = type_manager_entry_status(TypeManagerSlot::kEnumFonts); status != 0)
        return status;
    if (callback == nullptr)
        return kTypeManagerNoProcedure;
    return entry<TypeManagerEnumFontsEntry>(TypeManagerSlot::kEnumFonts)(callback, data);
}

int32_t type_manager_font_available(const char* face_name, int32_t weight, uint8_t italic, uint8_t underline,
                                    uint8_t strike_out, int16_t* from_outline)
{
    // On this early return *from_outline is left unwritten.
    if (const int32_t status = type_manager_entry_status(TypeManagerSlot::kFontAvailable); status != 0)
        return status;
    return entry<TypeManagerFontAvailableEntry>(TypeManagerSlot::kFontAvailable)(
        face_name, weight, italic, underline, strike_out, from_outline);
}

int32_t type_manager_get_postscript_name(int32_t, const TypeManagerFontSpec& font, char* name,
                                         size_t capacity)
{
    if (const int32_t status = type_manager_entry_status(TypeManagerSlot::kPostScriptName); status != 0)
        return status;
    return entry<TypeManagerPostScriptNameEntry>(TypeManagerSlot::kPostScriptName)(font, name, capacity);
}

int32_t type_manager_get_outline(const PlatFaceRequest& face, uint16_t character, const int32_t matrix[6],
                                 TypeManagerMoveTo move_to, TypeManagerLineTo line_to,
                                 TypeManagerCurveTo curve_to, TypeManagerClosePath close_path, void* data)
{
    if (const int32_t status = type_manager_entry_status(TypeManagerSlot::kOutline); status != 0)
        return status;
    // Checked up front, so a missing procedure is reported before any part of the outline is
    // delivered.
    if (move_to == nullptr || line_to == nullptr || curve_to == nullptr || close_path == nullptr)
        return kTypeManagerNoProcedure;
    return entry<TypeManagerOutlineEntry>(TypeManagerSlot::kOutline)(face, character, matrix, move_to,
                                                                     line_to, curve_to, close_path, data);
}
