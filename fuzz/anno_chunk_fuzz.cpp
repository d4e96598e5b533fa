// fuzz/anno_chunk_fuzz.cpp: a layer's annotations from the 'ANNO' chunk of a
// damaged or hostile document file. One record is made per whole 40 bytes
// (a remainder is ignored), every label stays terminated within its field,
// the records pack back into the chunk's whole records, and what was read
// moves, scales and prints as PostScript without reading past a label.
//
// Input: the chunk's data in file order.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "effects/annotations.h"
#include "fileio/doc_blocks.h"
#include "fileio/doc_chunks.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"

namespace {

size_t g_eps_bytes = 0;

void count_line(const char* line)
{
    g_eps_bytes += std::strlen(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    fuzz_start_document_reading();
    OktHandle handle = docio::chunk_handle(chunk_code("ANNO"), std::span<const uint8_t>(data, size));
    fuzz_check(handle != nullptr, "the chunk fits in memory");
    DocumentRecord* document = picture_new_default(8, 8, nullptr, 0x00FFFFFF, 0);
    fuzz_check(document != nullptr, "a small document is made");
    read_annotations(document, handle);
    const int32_t whole = int32_t(size / kAnnotationFileRecordBytes);
    fuzz_check(list_count(&document->annotations) == whole, "one record per whole 40 bytes");
    for (CircularList* node = document->annotations.next; node != &document->annotations; node = node->next) {
        const auto* record = static_cast<const AnnotationRecord*>(node);
        fuzz_check(std::memchr(record->label, 0, sizeof record->label) != nullptr,
                   "every label is terminated");
    }
    OktHandle packed = annotations_record_handle(document);
    fuzz_check(packed != nullptr, "the records pack");
    fuzz_check(OktGetHandleSize(packed) == whole * kAnnotationFileRecordBytes, "packed to whole records");
    fuzz_check(whole == 0 || std::memcmp(*packed, *handle, size_t(whole) * kAnnotationFileRecordBytes) == 0,
               "the records pack back into the chunk's bytes");
    OktDisposeHandle(packed);
    OktDisposeHandle(handle);
    g_eps_bytes = 0;
    write_annotations_eps(document, document, count_line, 0.5);
    offset_annotations(document, -32768, 32767);
    scale_annotations(document, 7, -3, 32767, -32768);
    write_annotations_eps(document, document, count_line, 3.0);
    picture_release(document);
    return 0;
}
