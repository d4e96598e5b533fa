// materials/nozzle_library_internal.h: the nozzle library's state and the
// helpers its files share.
#pragma once
#include <cstdint>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"

struct DocumentRecord;
struct PortfolioFile;

// The open library file, and the library nozzle.
struct NozzleLibraryState : OpenLibraryFile {
    uint8_t nozzle_name[256] = {};
    RecordAddress address = kNoRecordAddress;
    DocumentRecord* nozzle = nullptr; // the library nozzle (held once)
    // The saved description of the library nozzle.
    int32_t rank_items[3] = {1, 1, 1};
    int32_t ranks = 0;
    int32_t item_height = 0, item_width = 0;
    uint8_t use_brush_grid = 0;
    int32_t scale = 0x10000;
    int32_t check_out_scale = 0x10000;
    bool suppress = false; // recording of a selection is suppressed
};
extern NozzleLibraryState g_nozzle_library;

// The named nozzle (its address looked up when block -1) loaded as a new
// picture at `scale`, with the description the load gave (scaled); null when
// it cannot be loaded or its description is not one the library takes.
DocumentRecord* load_nozzle_picture(const uint8_t* name, RecordAddress* address, int32_t scale,
                                    LibraryNozzleState* description);
// `source` resampled to the scaled size of its items, in a new picture of the
// same name and file (the item sides updated); null when it cannot be made.
DocumentRecord* nozzle_scaled_picture(DocumentRecord* source, int32_t scale, int32_t* item_height,
                                      int32_t* item_width);
// True for a picture shown in a document window.
bool nozzle_picture_in_window(const DocumentRecord* picture);
// `format` with each "%d" replaced by the next of `values` in turn ("%%" is
// one "%"; any other "%" is kept); at most 255 characters, counted, in `out`.
void nozzle_fill_format(const uint8_t* format, const int32_t* values, int count, uint8_t* out);
