/*
 * Gives targets over pictures their shared start-up, file opening, token execution and pixel
 * read-back. The targets shown call the start-up first, on every input, and a static flag makes
 * later calls return at once. Reading and probing each open the named file for the length of one
 * callback. Broken expectations go to fuzz_check, which aborts, so these functions report only
 * refusals to their caller.
 */
#include "fuzz/fuzz_documents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "materials/library_file.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "script/script_registry.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

void fuzz_start_document_reading()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    set_alerts_silent(true);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/";
    // A counted string: the length goes in byte 0 and the path, with its closing slash, after it.
    // Without TMPDIR the length is 5, for "/tmp/".
    general_prefs().swap_folder[0] = uint8_t(folder.size());
    std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
    fuzz_check(init_tile_cache(), "the tile cache starts");
}

FuzzOpenedFile::FuzzOpenedFile(const uint8_t* name)
{
    // The length byte is copied with the characters, so a five-letter name takes 6 bytes.
    std::memcpy(spec_.name, name, name[0] + 1u);
    opened_ = OktHOpen(0, 0, spec_.name, kOktPermRead, &ref_) == kOktNoErr;
}

FuzzOpenedFile::~FuzzOpenedFile()
{
    if (opened_)
        OktFSClose(ref_);
}

DocumentRecord* fuzz_read_document(FuzzDocumentReader read, const uint8_t* name, bool revert_into_front,
                                   bool placing)
{
    FuzzOpenedFile file(name);
    if (!file.Opened())
        return nullptr;
    // The file closes as this returns, so the reader must be done with the reference and the spec
    // by then.
    return read(file.Ref(), file.Spec(), revert_into_front, placing);
}

bool fuzz_probe_document(FuzzDocumentProbe probe, const uint8_t* name, int16_t* height, int16_t* width)
{
    FuzzOpenedFile file(name);
    // When the file does not open the probe is not called, and height and width keep the caller's
    // values.
    return file.Opened() && probe(file.Ref(), height, width);
}

void fuzz_execute_on_front_picture(int16_t rows, int16_t columns, const std::string& tokens,
                                   bool (*execute)(const std::string& tokens, ScriptOp op), void (*check)())
{
    // Initialised on the first call only; the kept result is checked on every call.
    static const bool pool = undo_pool_init();
    fuzz_check(pool, "the undo pool starts");
    DocumentRecord* document = picture_new_default(rows, columns, nullptr, 0x00336699u, 0);
    fuzz_check(document != nullptr, "a small picture is made");
    g_front_document = document;
    (void)execute(tokens, kScriptOpExecute);
    fuzz_check(list_count(&document->redo_list) == 0, "an effect leaves no step to redo");
    check();
    // Cleared after the checks, which may need the front document, and before the release, so that
    // the global never points at a freed picture.
    g_front_document = nullptr;
    picture_release(document);
}

std::vector<uint32_t> fuzz_canvas_pixels(DocumentRecord* document, bool colours_only)
{
    std::vector<uint32_t> pixels(size_t(document->height) * size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
        fuzz_check(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                     &pixels[size_t(y) * size_t(document->width)]),
                   "a row of the canvas reads");
    // The mask keeps the low 24 bits: 0xFF336699 becomes 0x00336699.
    if (colours_only)
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
    return pixels;
}

std::vector<uint8_t> fuzz_library_blocks(const uint8_t* data, size_t size, size_t max_blocks)
{
    constexpr auto kBlock = size_t(kLibraryBlockSize);
    // Rounds up to whole blocks: one byte over a block gives 2, and an empty input gives 0, raised
    // to 1. A max_blocks of 0 counts as 1, since std::clamp needs its upper bound no lower than
    // its lower one.
    const size_t blocks =
        std::clamp<size_t>((size + kBlock - 1) / kBlock, 1, std::max<size_t>(max_blocks, 1));
    std::vector<uint8_t> bytes(blocks * kBlock, 0);
    if (size > 0)
        std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    return bytes;
}
