// fuzz/palette_loading_fuzz.cpp: the compiled palette resources as the
// palette start-up reads them from the interface resource file: a 'P3PA'
// palette through the loader, a 'P3PC' picture through the picture reader,
// and a 'P3BP' background pattern through its rewrite.
//
// A palette that loads must have taken the whole stream, and each of its
// objects must write back as its 76-byte header and exactly its payload. A
// picture that converts must be a 32-bit map of the bounds it gives. A
// pattern that is rewritten must be stored again as 14 + 4 x w x h bytes of
// kind 0. Every palette is freed after the run, so the next one starts
// from an empty palette list.
//
// Input: byte 0 picks the kind (modulo 3: 'P3PA', 'P3PC', 'P3BP'); the rest
// is the resource's data, stored as id 1 (the palette) or 0 of a file of its
// own that is the interface resource file for the run.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_picture.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"

namespace {

void check_objects(const TQueue& list)
{
    for_each_in_added_order<palette_obj>(list, [](palette_obj* object) {
        std::vector<uint8_t> bytes;
        PaletteWriteCursor out{bytes, 1};
        object->Write(out);
        fuzz_check(bytes.size() == kPaletteObjHeaderSize + object->PayloadSize(),
                   "a loaded object writes its header and exactly its payload");
    });
}

void fuzz_palette(const uint8_t* data, size_t size)
{
    FuzzResFile file(OktFourCC("P3PA"), 1, data, size, kOktResReadOnly);
    interface_res_file = file.Ref();
    if (PaletteRecord* palette = load_palette_resource(file.Ref(), 1)) {
        fuzz_check(palette->palette_number >= 1, "a loaded palette has a number of 1 or more");
        check_objects(palette->objects);
        for_each_in_added_order<PaletteStateRecord>(
            palette->states, [](PaletteStateRecord* state) { check_objects(state->objects); });
    }
    while (!g_palette_list.list_empty())
        free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
    g_palette_window_table.clear();
}

void fuzz_picture(const uint8_t* data, size_t size)
{
    PixelMapHandle map = palette_picture_from_bytes(data, size);
    if (map == nullptr)
        return;
    fuzz_check(size >= 8, "a picture holds its bounds");
    OktRect bounds{};
    pixmap_get_bounds(map, &bounds);
    const int64_t pixels = int64_t(bounds.bottom - bounds.top) * (bounds.right - bounds.left);
    fuzz_check(pixels > 0 && OktGetHandleSize(map) >= 8 + pixels * 4, "a converted picture holds its pixels");
    OktDisposeHandle(map);
}

void fuzz_pattern(const uint8_t* data, size_t size)
{
    FuzzResFile file(OktFourCC("P3BP"), 0, data, size, kOktResReadWrite);
    interface_res_file = file.Ref();
    OktHandle before = g_palette_pattern;
    write_use_system_background();
    if (g_palette_pattern == before)
        return;
    file.Reopen();
    bool found = false;
    const std::vector<uint8_t> stored = file.Stored(OktFourCC("P3BP"), 0, &found);
    fuzz_check(found && stored.size() >= 14, "a rewritten pattern is stored");
    const int64_t height = (stored[10] << 8) | stored[11];
    const int64_t width = (stored[12] << 8) | stored[13];
    fuzz_check(stored[0] == 0 && stored[1] == 1 && int64_t(stored.size()) == 14 + 4 * width * height,
               "a rewritten pattern is kind 0 with four bytes a pixel");
    OktDisposeHandle(g_palette_pattern);
    g_palette_pattern = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (window_object_list.next == nullptr)
        window_object_list_init();
    switch (data[0] % 3) {
    case 0:
        fuzz_palette(data + 1, size - 1);
        break;
    case 1:
        fuzz_picture(data + 1, size - 1);
        break;
    case 2:
        fuzz_pattern(data + 1, size - 1);
        break;
    }
    return 0;
}
