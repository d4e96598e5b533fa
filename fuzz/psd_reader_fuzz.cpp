// fuzz/psd_reader_fuzz.cpp: a whole layered Photoshop-format file as the
// input. The reader must refuse what it cannot read without reading outside
// the file or its buffers; a file it reads gives the size the probe gives,
// and a Revert from a file that does not read leaves the front document as
// it was.
#include <algorithm>
#include <cstring>

#include "fileio/image_formats.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

DocumentRecord* read_psd(const uint8_t* name, bool revert, bool* probed, int16_t* height, int16_t* width)
{
    FuzzOpenedFile file(name);
    if (!file.Opened())
        return nullptr;
    *probed = psd_probe(file.Ref(), height, width);
    return psd_read_document(file.Ref(), file.Spec(), revert, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    FuzzFile file(data, size);
    bool probed = false;
    int16_t height = 0, width = 0;
    DocumentRecord* document = read_psd(file.Name(), false, &probed, &height, &width);
    if (document != nullptr) {
        fuzz_check(probed && document->height == height && document->width == width,
                   "a file that reads has the size its probe gives");
        // Every floater's planes can be read over its whole size.
        uint32_t row[64];
        for (CircularList* n = document->floaters.next; n != &document->floaters; n = n->next) {
            auto* floater = static_cast<FloaterRecord*>(n);
            if (floater->type == kFloaterImage && floater->height > 0)
                (void)tile_grid_get_row(&floater->color_plane, int16_t(floater->height - 1), 0,
                                        int16_t(std::min<int16_t>(floater->width, 64)), row);
        }
    }
    // The same file as a Revert of a small front document.
    DocumentRecord* front = picture_new_default(3, 5, nullptr, 0xFFFFFFFF, 0);
    fuzz_check(front != nullptr, "the front document is made");
    g_front_document = front;
    DocumentRecord* reverted = read_psd(file.Name(), true, &probed, &height, &width);
    fuzz_check((reverted == nullptr) == (document == nullptr), "a Revert reads what an open reads");
    fuzz_check(reverted == nullptr || reverted == front, "a Revert rebuilds the front document");
    if (reverted == nullptr)
        fuzz_check(front->height == 3 && front->width == 5, "a failed Revert leaves the front document");
    g_front_document = nullptr;
    picture_release(front);
    picture_release(document);
    return 0;
}
