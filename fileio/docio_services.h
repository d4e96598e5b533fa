// fileio/docio_services.h: what a native document keeps of documents and
// floaters that their records do not carry yet, and the stand-ins for the
// subsystems whose payloads the file holds.
//
// Until the layers, text, mosaic,
// liquid-ink and plug-in code keep these themselves, a
// document or floater read from a file keeps them here, attached to its
// record (FloaterRecord::attachment), so that a save writes back exactly
// what was read. A chunk or block this build cannot interpret is kept as its
// bytes, in file order, and written back unchanged: never dropped.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/doc_chunks.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

// A chunk kept as it was read.
struct KeptChunk {
    uint32_t type = 0;
    int16_t id = 0;
    std::vector<uint8_t> name; // counted string, empty for none
    std::vector<uint8_t> data; // file order
    // 1: a chunk of a plug-in floater's record block, 0: of the floater's own block.
    uint8_t block = 0;
};

struct DocioExtras : PictureAttachment {
    ~DocioExtras() override;

    uint32_t attribute = 0; // the 32-bit attribute value; in force when not 0
    // The reference layer (untransformed source pixels) and its transform.
    FloaterRecord* reference_layer = nullptr; // owned
    FloaterParams reference;                  // the reference fields of 'IPAR'
    // Payloads kept whole: 'QWKT', 'TEXT', 'PGFL', 'MOSA' and any
    // chunk of a type this build does not know, in file order.
    std::vector<KeptChunk> kept;
    // A plug-in floater's source image layer (owned).
    FloaterRecord* plugin_source = nullptr;
    // Document: wrap settings.
    WrapSettings wrap;
    uint8_t has_paper_color = 0;

    const KeptChunk* find(uint32_t type, int16_t id) const;
};

// The record's extras, made when missing (null when memory runs out or the
// record's attachment belongs to someone else); docio_extras_of only looks.
DocioExtras* docio_extras(FloaterRecord* record);
const DocioExtras* docio_extras_of(const FloaterRecord* record);

// ---- Stand-ins for subsystems not built yet, by their final names ----

// The paths question of older files: 0 discards the paths, 1 converts them
// to shapes, 2 cancels the open. Paths cannot be converted to shapes yet, so
// nobody is asked and nothing is dropped: the answer is kPathsRead, and the
// paths join the document's path list (and are saved with it).
constexpr int16_t kPathsRead = -1;
int16_t eps_import_options_dialog();
// Whether a plug-in floater's plug-in is installed: no plug-in floater can be
// loaded yet, so never; the floater stays an image (caution alert 565).
bool plugin_floater_installed(const char* identifier);
