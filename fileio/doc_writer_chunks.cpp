// fileio/doc_writer_chunks.cpp: the document's own chunks.
#include <algorithm>

#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_writer.h"
#include "fileio/doc_writer_internal.h"
#include "fileio/docio_services.h"
#include "media/impasto_settings.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shell/guides.h"
#include "shell/rulers.h"
#include "toolkit/buffered_file.h"

using namespace docio;

namespace {

// The chunk types the document block writes in their own places.
constexpr uint32_t kDocumentChunks[] = {kChunkMask,    kChunkPaperColor, kChunkAnnotations, kChunkNote,
                                        kChunkWrap,    kChunkMosaic,     kChunkRulers,      kChunkGuides,
                                        kChunkImpasto, kChunkPaths};

bool write_named_kept(DocBlockWriter& writer, const DocioExtras* extras, uint32_t type, const uint8_t* name)
{
    const KeptChunk* chunk = extras != nullptr ? extras->find(type, 0) : nullptr;
    return chunk == nullptr || write_file_order_chunk(writer, type, 0, name, chunk->data);
}

// The picture's impasto settings, when it has them.
bool write_impasto_chunk(DocBlockWriter& writer, const DocumentRecord* document)
{
    if (document->impasto_settings == nullptr)
        return true;
    uint8_t chunk[kImpastoChunkBytes];
    document->impasto_settings->ToChunk(chunk);
    return write_file_order_chunk(writer, kChunkImpasto, 0, nullptr, chunk);
}

// Writes a machine-order payload from a converter and frees it.
void write_converted_chunk(DocBlockWriter& writer, uint32_t type, OktHandle handle)
{
    if (handle == nullptr)
        return;
    doc_file_write_chunk(writer, handle, type, 0, nullptr);
    OktDisposeHandle(handle);
}

} // namespace

bool write_document_chunks(DocumentRecord* document, DocBlockWriter* writer)
{
    // The preview picture is stored by the previews code around the save.
    if (writer == nullptr)
        return true;
    const DocioExtras* extras = docio_extras_of(document);
    uint8_t paper[4];
    encode_paper_color(document->paper_color, paper);
    WrapSettings wrap = extras != nullptr ? extras->wrap : WrapSettings{};
    wrap.on = document->wrap_on;
    uint8_t wrap_data[kWrapChunkSize];
    encode_wrap_chunk(wrap, wrap_data);
    bool ok = write_file_order_chunk(*writer, kChunkPaperColor, 0, kPaperColorChunkName, paper) &&
              write_annotation_chunk(*writer, document, kAnnotationsChunkName) &&
              write_note_chunk(*writer, document) &&
              write_file_order_chunk(*writer, kChunkWrap, 0, nullptr, wrap_data) &&
              write_named_kept(*writer, extras, kChunkMosaic, nullptr);
    // A settings payload that finds no memory is not written; the rest of the document is.
    if (ok)
        write_converted_chunk(*writer, kChunkRulers, ruler_settings_to_handle(document));
    if (ok)
        write_converted_chunk(*writer, kChunkGuides, guides_to_handle(document));
    ok = ok && write_impasto_chunk(*writer, document) && write_paths_chunk(*writer, document) &&
         write_unknown_chunks(*writer, extras, kDocumentChunks);
    if (!ok)
        return g_save->fail_no_memory();
    return true;
}
