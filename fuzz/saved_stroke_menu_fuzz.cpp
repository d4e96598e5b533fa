// fuzz/saved_stroke_menu_fuzz.cpp: a resource file opened as the brush-look
// library, its saved strokes listed in menu 213 as start-up builds it, and
// each chosen from the menu. The menu has one item per 'STRK' resource, in
// index order, named exactly as its resource. Choosing an item loads the
// stroke of that name exactly when its data hold the points it counts: the
// recorded stroke then holds them, centred on the middle of their bounds,
// and the item is checked. A damaged stroke is reported and changes
// nothing.
//
// Input: the library file's bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush_looks.h"
#include "brush/recorded_stroke.h"
#include "brush/saved_strokes.h"
#include "brush/stroke_state.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_menus.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/menu_routing.h"
#include "toolkit/user_abort.h"

namespace {

constexpr OktResType kMenuType = OktFourCC("MENU");
// Items chosen from one menu: each choice loads a stroke.
constexpr int16_t kMaxChoices = 12;
constexpr int16_t kDamagedStrokeMessage = 710;

// The program's menu 213 as its resources hold it (the title, no items), in
// a resource file of its own below the library in the chain.
int16_t open_menu_resources()
{
    const char title[] = "Saved Strokes";
    OktResItem menu;
    menu.type = kMenuType;
    menu.id = kSavedStrokeMenuId;
    // Id, four zero words, every item enabled, the title, no items.
    menu.data.assign(10, 0);
    menu.data[0] = uint8_t(kSavedStrokeMenuId >> 8);
    menu.data[1] = uint8_t(kSavedStrokeMenuId & 0xFF);
    menu.data.resize(14, 0xFF);
    menu.data.push_back(uint8_t(sizeof title - 1));
    for (const char c : std::string(title))
        menu.data.push_back(uint8_t(c));
    menu.data.push_back(0);
    OktResFileModel model;
    model.items.push_back(menu);
    std::vector<uint8_t> bytes;
    fuzz_check(OktSerializeResFile(model, bytes) == OktResFileStatus::Ok, "the menu resources are written");
    // Beside the input, under a name of its own.
    const std::string path = fuzz_folder_path("menus");
    FILE* out = std::fopen(path.c_str(), "wb");
    fuzz_check(out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                   std::fclose(out) == 0,
               "the menu resources are stored");
    const int16_t ref = OktOpenResFile(path.c_str(), kOktResReadOnly);
    fuzz_check(ref > 0, "the menu resources open");
    return ref;
}

struct StoredStroke {
    bool whole = false;
    std::vector<StrokePoint> points;
};

int32_t be32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

StoredStroke stored_stroke(const std::vector<uint8_t>& data)
{
    StoredStroke stroke;
    if (data.size() < 2)
        return stroke;
    const int32_t count = int16_t(data[0] << 8 | data[1]);
    if (count < 0 || count > kRecordedStrokeCapacity || 2 + size_t(count) * 28 > data.size())
        return stroke;
    stroke.whole = true;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = data.data() + 2 + 28 * i;
        stroke.points.push_back(
            {be32(p), be32(p + 4), be32(p + 8), be32(p + 12), be32(p + 16), be32(p + 20), be32(p + 24)});
    }
    return stroke;
}

void check_menu(const OktResFileModel& model)
{
    fuzz_check(saved_stroke_menu != nullptr && saved_stroke_checked_item == 0,
               "the menu is built, nothing checked");
    const std::vector<const OktResItem*> strokes = fuzz_items_of(model, kSavedStrokeType);
    fuzz_check(OktCountMenuItems(saved_stroke_menu) == int16_t(strokes.size()), "one item per saved stroke");
    for (size_t i = 0; i < strokes.size(); ++i) {
        uint8_t text[256], name[256];
        OktGetMenuItemText(saved_stroke_menu, int16_t(i + 1), text);
        fuzz_check(strokes[i]->named || strokes[i]->name.empty(), "an unnamed resource has no name");
        fuzz_counted_name(*strokes[i], name);
        fuzz_check(std::memcmp(text, name, size_t(name[0]) + 1) == 0, "each item is named as its stroke");
    }
}

// The points as a loaded stroke keeps them: moved so that the middle of
// their bounds is (0, 0).
std::vector<StrokePoint> centred(std::vector<StrokePoint> points)
{
    if (points.empty())
        return points;
    const auto [min_x, max_x] = std::minmax_element(
        points.begin(), points.end(), [](const StrokePoint& a, const StrokePoint& b) { return a.x < b.x; });
    const auto [min_y, max_y] = std::minmax_element(
        points.begin(), points.end(), [](const StrokePoint& a, const StrokePoint& b) { return a.y < b.y; });
    const auto cx = int32_t((int64_t(min_x->x) + max_x->x) / 2),
               cy = int32_t((int64_t(min_y->y) + max_y->y) / 2);
    for (StrokePoint& p : points) {
        p.x = int32_t(int64_t(p.x) - cx);
        p.y = int32_t(int64_t(p.y) - cy);
    }
    return points;
}

void choose(const OktResFileModel& model, int16_t item)
{
    uint8_t name[256];
    OktGetMenuItemText(saved_stroke_menu, item, name);
    const OktResItem* resource = fuzz_first_named(model, kSavedStrokeType, name);
    const StoredStroke stored = resource ? stored_stroke(resource->data) : StoredStroke{};
    const std::vector<StrokePoint> before(recorded_stroke.points,
                                          recorded_stroke.points + recorded_stroke.count);
    const int16_t checked = saved_stroke_checked_item;
    clear_alert_log();
    select_saved_stroke(item);
    if (!stored.whole) {
        fuzz_check(saved_stroke_checked_item == checked && recorded_stroke.count == before.size() &&
                       std::equal(before.begin(), before.end(), recorded_stroke.points),
                   "a stroke that does not load changes nothing");
        fuzz_check(resource == nullptr ||
                       (!alert_log().empty() && alert_log().back().index == kDamagedStrokeMessage),
                   "a damaged stroke is reported");
        return;
    }
    const std::vector<StrokePoint> want = centred(stored.points);
    fuzz_check(recorded_stroke.count == want.size() &&
                   std::equal(want.begin(), want.end(), recorded_stroke.points),
               "a loaded stroke holds its points, centred");
    fuzz_check(saved_stroke_checked_item == item && OktGetItemMark(saved_stroke_menu, item) == kOktCheckMark,
               "the loaded stroke's item is checked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    static const int16_t menus = open_menu_resources();
    static const bool buffer = alloc_stroke_point_buffer();
    fuzz_check(menus > 0 && buffer, "the menu and the stroke buffer are there");
    const FuzzResourceInput input(data, size);
    const OktResFileModel& model = input.model;
    const OktFileSpec& spec = input.spec;
    const int16_t library = OktFSpOpenResFile(&spec, kOktResReadOnly);
    fuzz_check((library > 0) == input.parsed, "the library opens exactly when its file reads");
    if (library <= 0)
        return 0;
    prefs_file_refnum = library;
    (void)open_brush_look_library_from_prefs();
    recorded_stroke.count = 0;
    load_saved_strokes_menu();
    // A library that brings its own menu 213 changes the items it starts with.
    if (fuzz_first_with_id(model, kMenuType, kSavedStrokeMenuId) == nullptr) {
        check_menu(model);
        for (int16_t item = 1; item <= OktCountMenuItems(saved_stroke_menu) && item <= kMaxChoices; ++item)
            choose(model, item);
    }
    prefs_file_refnum = -1;
    session_library_files().brush_look_library = -1;
    OktCloseResFile(library);
    return 0;
}
