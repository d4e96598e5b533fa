// fuzz/look_library_fuzz.cpp: a resource file opened as the brush-look
// library and read as the look selector reads one: a cell for every 'PICT'
// whose frame is sound, in the library's order, with the picture's id and
// name; a damaged picture gives no cell. Then the first looks are chosen,
// which finds each one's 'BLKS' session by the picture's name and plays it
// from the library's chunks.
//
// Input: the library file's bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/brush_looks.h"
#include "brush/brush_looks_internal.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "toolkit/user_abort.h"

namespace {

// Looks chosen from one library: each plays a whole session.
constexpr int16_t kMaxChosen = 4;

// The frame test the selector must apply, from the bytes alone.
bool sound_frame(const std::vector<uint8_t>& data)
{
    if (data.size() < 10)
        return false;
    const auto field = [&](size_t at) { return int32_t(int16_t(uint16_t(data[at] << 8 | data[at + 1]))); };
    const int32_t height = field(6) - field(2), width = field(8) - field(4);
    return height > 0 && width > 0 && height <= 1024 && width <= 1024;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = script_init_handlers();
    fuzz_check(ready, "the handlers register");
    set_alerts_silent(true);
    session_list_reset();
    const FuzzResourceInput input(data, size);
    const bool opened = open_look_library(input.spec.volume, input.spec.parID, input.spec.name);
    fuzz_check(opened == input.parsed, "the library opens exactly when its file reads");
    if (!opened)
        return 0;

    std::vector<const OktResItem*> expected;
    for (const OktResItem* item : fuzz_items_of(input.model, kLookPictureType))
        if (sound_frame(item->data))
            expected.push_back(item);
    CLookSelector* selector = look_selector();
    fuzz_check(selector != nullptr, "the selector is made");
    fuzz_check(selector->cell_count() == int16_t(expected.size()), "a cell for each sound picture, no other");
    for (int16_t i = 0; i < selector->cell_count(); ++i) {
        const OktResItem& item = *expected[size_t(i)];
        uint8_t name[256];
        fuzz_counted_name(item, name);
        const uint8_t* cell_name = selector->GetCellName(i);
        fuzz_check(look_cell_resource_id(selector, i) == item.id, "the cell keeps its picture's id");
        fuzz_check(std::memcmp(cell_name, name, size_t(name[0]) + 1) == 0, "the cell has its picture's name");
        OktRect bounds{};
        pixmap_get_bounds(selector->GetCellItem(i), &bounds);
        fuzz_check(bounds.bottom == kLookCellSide && bounds.right == kLookCellSide, "cells are 30 x 30");
    }
    for (int16_t i = 0; i < std::min<int16_t>(selector->cell_count(), kMaxChosen); ++i) {
        select_brush_look(i);
        fuzz_check(playback_state().current_player == nullptr, "a look plays to its end");
    }
    fuzz_check(look_cell_resource_id(selector, selector->cell_count()) == 0, "past the cells there is no id");

    delete_look_selector();
    OktCloseResFile(get_look_library_file());
    session_library_files().brush_look_library = -1;
    return 0;
}
