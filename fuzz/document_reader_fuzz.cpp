// fuzz/document_reader_fuzz.cpp: a whole native document file as the input.
// The reader must refuse what it cannot read without reading outside the
// file or its buffers; a document it does read must save, and the saved
// file must read back and save again to the same bytes.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fileio/doc_huffman.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

namespace {

void start_once()
{
    fuzz_start_document_reading();
    fuzz_check(init_row_codec_tables(), "the row code tables are made");
}

DocumentRecord* open_file(const uint8_t* name)
{
    FuzzOpenedFile file(name);
    if (!file.Opened())
        return nullptr;
    return read_native_document(file.Ref(), file.Spec(), false, true, false, true, false);
}

// Saves the document as `name` in the default folder; its bytes, or empty.
std::vector<uint8_t> save_as(DocumentRecord* document, const char* name)
{
    document->file_volume = 0;
    document->file_parent = 0;
    document->file_name[0] = uint8_t(std::strlen(name));
    std::memcpy(document->file_name + 1, name, document->file_name[0]);
    if (write_native_document(document, true) != 0)
        return {};
    char path[1024];
    if (OktGetFullPath(0, 0, document->file_name, path, sizeof path) != kOktNoErr)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
    FuzzFile file(data, size);
    DocumentRecord* document = open_file(file.Name());
    if (document == nullptr)
        return 0;
    // A few bytes of runs can declare a picture of many megapixels, which
    // the reader rightly takes; saving it twice under the sanitizers would
    // take seconds an input, so the round trip is kept to smaller pictures.
    constexpr int32_t kLargestRoundTrip = 1 << 20;
    if (int32_t(document->height) * document->width > kLargestRoundTrip) {
        picture_release(document);
        return 0;
    }
    const std::vector<uint8_t> first = save_as(document, "first.rif");
    picture_release(document);
    fuzz_check(!first.empty(), "a document that was read can be saved");
    static constexpr uint8_t kFirst[] = {9, 'f', 'i', 'r', 's', 't', '.', 'r', 'i', 'f'};
    DocumentRecord* again = open_file(kFirst);
    fuzz_check(again != nullptr, "a saved document reads back");
    const std::vector<uint8_t> second = save_as(again, "second.rif");
    picture_release(again);
    fuzz_check(second == first, "a saved document saves again to the same bytes");
    return 0;
}
