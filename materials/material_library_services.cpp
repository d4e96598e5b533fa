/*
 * Routes requests about art-material libraries to the pattern, nozzle or weave code according to
 * the kind given. Opening turns a path into a name, volume and folder, hands them to that kind's
 * open function and rebuilds its selector only if that succeeds. Selecting goes through the kind's
 * own selection call, then looks at what is current to decide the result. For any other kind, the
 * name queries give an empty name, while opening and selecting report that they are not available
 * and return false.
 */
#include "materials/material_library_services.h"

#include "materials/nozzle_library.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/weave_library.h"
#include "platform/okt_files.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"

#include <cstring>

namespace {

constexpr uint8_t kNoName[1] = {0};

// Compares the length bytes, then that many characters, so case matters and two empty names are
// equal.
bool same_name(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Opens the file at `path` with `open` (its name, volume and folder), then
// rebuilds the kind's selector with `refresh`.
bool open_library_at_path(const char* path, bool (*open)(const uint8_t*, int16_t, int32_t), void (*refresh)())
{
    OktFileReply reply;
    int16_t volume = 0;
    int32_t folder = 0;
    // The tests run left to right: `reply` is read only after the path was converted, and `open`
    // is called only once volume and folder are filled in.
    if (path == nullptr || OktPathToFileReply(path, &reply) != 0 || !reply.good ||
        OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != 0 || !open(reply.fName, volume, folder))
        return false;
    refresh();
    return true;
}

} // namespace

const uint8_t* material_library_name(MaterialKind kind)
{
    if (kind == MaterialKind::kPattern)
        return pattern_library_name();
    if (kind == MaterialKind::kNozzle)
        return nozzle_library_name();
    if (kind == MaterialKind::kWeave)
        return weave_library_name();
    return kNoName;
}

bool open_material_library(MaterialKind kind, const char* path)
{
    if (kind == MaterialKind::kPattern)
        return open_library_at_path(path, open_pattern_library_file, refresh_pattern_selector);
    if (kind == MaterialKind::kNozzle)
        return open_library_at_path(path, open_nozzle_library_file, refresh_nozzle_selector);
    if (kind == MaterialKind::kWeave)
        return open_library_at_path(path, open_weave_library_file, refresh_weave_selector);
    report_not_available("Art material libraries");
    return false;
}

const uint8_t* material_current_item_name(MaterialKind kind)
{
    if (kind == MaterialKind::kPattern)
        return current_pattern_name();
    if (kind == MaterialKind::kNozzle)
        return current_nozzle_name();
    if (kind == MaterialKind::kWeave)
        return current_weave_name();
    return kNoName;
}

bool select_material_item(MaterialKind kind, const uint8_t* library, const uint8_t* name)
{
    if (kind == MaterialKind::kPattern) {
        // A pattern is chosen only when `library` names the pattern library now open; this call
        // never switches libraries.
        if (library == nullptr || !OktIdenticalString(library, pattern_library_name()) || name == nullptr)
            return false;
        show_pattern_in_selector(name);
        // Reading the current name back tells whether the choice took effect.
        return same_name(name, current_pattern_name());
    }
    if (kind == MaterialKind::kNozzle) {
        if (library == nullptr || name == nullptr || name[0] == 0)
            return false;
        select_nozzle_by_name(name);
        return current_nozzle() != nullptr;
    }
    if (kind == MaterialKind::kWeave) {
        if (library == nullptr || name == nullptr || name[0] == 0)
            return false;
        // The selector's choice makes the weave current and records it.
        show_weave_in_selector(name);
        return same_name(name, current_weave_name());
    }
    report_not_available("Art material libraries");
    return false;
}
