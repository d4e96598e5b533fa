// fileio/doc_reader_chunks.cpp: the document's own chunks.
#include <algorithm>

#include "effects/annotations.h"
#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_reader_internal.h"
#include "fileio/docio_services.h"
#include "layers/floater_lifecycle.h"
#include "media/impasto_settings.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/paths/path_resource.h"
#include "shell/alerts.h"
#include "shell/guides.h"
#include "shell/rulers.h"

using namespace docio;

namespace {

// The mosaic service's alert for a mosaic it cannot read.
constexpr int16_t kAlertMosaicUnknown = 558;

constexpr uint32_t kDocumentKnown[] = {kChunkMask,    kChunkPaperColor, kChunkAnnotations, kChunkNote,
                                       kChunkWrap,    kChunkMosaic,     kChunkRulers,      kChunkGuides,
                                       kChunkImpasto, kChunkPaths};

// Until the question has been answered once, an open that may not ask drops nothing.
int16_t g_last_path_choice = kPathsRead;

// Hands a payload read in file order to its converter in machine order.
void read_converted_chunk(DocumentRecord* document, const KeptChunk& chunk,
                          void (*convert)(DocumentRecord*, OktHandle))
{
    OktHandle handle = chunk_handle(chunk.type, chunk.data);
    if (handle == nullptr)
        return;
    convert(document, handle);
    OktDisposeHandle(handle);
}

// The picture's impasto settings from its 'EIMP' chunk; the relief is
// shown. A chunk of another size, or one whose values cannot be taken (a
// light count beyond the 20 slots, a number that is not finite), is left
// out: the picture opens without its lighting.
void read_impasto_chunk(DocumentRecord* document, const KeptChunk* chunk)
{
    if (chunk == nullptr || chunk->data.size() != kImpastoChunkBytes ||
        !ImpastoSettings::ChunkValid(chunk->data.data()))
        return;
    if (!impasto_ensure(document) || !document->impasto_settings->FromChunk(chunk->data.data()))
        return;
    document->impasto_shown = 1;
}

} // namespace

void docio::read_annotation_chunk(FloaterRecord* record, const KeptChunk& chunk)
{
    OktHandle handle = chunk_handle(chunk.type, chunk.data);
    if (handle == nullptr)
        return;
    read_annotations(record, handle);
    OktDisposeHandle(handle);
}

void docio::read_note_chunk(FloaterRecord* record, const std::vector<KeptChunk>& chunks)
{
    free_floater_link_text(record);
    uint8_t note[256];
    const KeptChunk* chunk = find_chunk(chunks, kChunkNote, 0);
    if (chunk != nullptr && decode_note_chunk(chunk->data, note) && note[0] > 0)
        (void)set_floater_link_text(record, note + 1, note[0]);
}

bool read_document_chunks(DocumentRecord* document, const OktFileSpec*, DocBlockReader* reader,
                          bool path_option, bool do_not_ask)
{
    DocioExtras* extras = docio_extras(document);
    std::vector<KeptChunk> chunks;
    if (extras == nullptr || !read_all_chunks(*reader, &chunks))
        return true; // what could be read stays; the chunks are optional
    uint32_t paper = 0xFFFFFFFF;
    const KeptChunk* pcol = find_chunk(chunks, kChunkPaperColor, 0);
    extras->has_paper_color = pcol != nullptr && decode_paper_color(pcol->data, &paper) ? 1 : 0;
    document->paper_color = paper;

    // The paths of older files.
    const KeptChunk* paths = find_chunk(chunks, kChunkPaths, 0);
    if (paths != nullptr && path_chunk_valid(paths->data) && path_option) {
        const int16_t choice = do_not_ask ? g_last_path_choice : eps_import_options_dialog();
        g_last_path_choice = choice;
        if (choice == 2)
            return false;
        if (choice == kPathsRead)
            read_document_paths(document, paths->data);
    } else if (paths == nullptr) {
        document->selection_rect = OktRect{0, 0, document->height, document->width};
        document->has_selection = 0;
    }

    if (const KeptChunk* notes = find_chunk(chunks, kChunkAnnotations, 0))
        read_annotation_chunk(document, *notes);
    read_note_chunk(document, chunks);
    extras->wrap = WrapSettings{};
    if (const KeptChunk* wrap = find_chunk(chunks, kChunkWrap, 0))
        decode_wrap_chunk(wrap->data, &extras->wrap);
    document->wrap_on = extras->wrap.on != 0 ? 1 : 0;
    // The rulers and guides go to the document's own settings.
    if (const KeptChunk* rulers = find_chunk(chunks, kChunkRulers, 0))
        read_converted_chunk(document, *rulers, ruler_settings_from_handle);
    delete_document_guides(document);
    if (const KeptChunk* guides = find_chunk(chunks, kChunkGuides, 0))
        read_converted_chunk(document, *guides, guides_from_handle);
    read_impasto_chunk(document, find_chunk(chunks, kChunkImpasto, 0));
    if (const KeptChunk* mosaic = find_chunk(chunks, kChunkMosaic, 0)) {
        if (mosaic_chunk_valid(mosaic->data))
            extras->kept.push_back(*mosaic);
        else
            alert_message(kAlertMosaicUnknown);
    }
    keep_unknown_chunks(extras, chunks, kDocumentKnown);
    return true;
}
