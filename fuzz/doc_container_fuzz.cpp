// fuzz/doc_container_fuzz.cpp: a native document file, block by block: each
// block of the chain is opened, every plane it names is selected and all of
// its rows read, and chunks are looked up by the types and ids the file's
// chunk areas hold and by a few fixed ones. Whatever the bytes, nothing is
// read outside the file or a buffer, no row passes its width, and the block
// chain ends.
#include <cstring>
#include <vector>

#include "fileio/doc_container.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr int16_t kPlanesTried = 12;
constexpr int kChunksTried = 8;

void read_planes(DocBlockReader& reader)
{
    for (int16_t plane = 0; plane < kPlanesTried; ++plane) {
        if (!doc_file_select_plane(reader, plane))
            continue;
        // Exactly one row as the plane's kind delivers it (bytes for masks,
        // 32-bit pixels otherwise), so that a write past it is caught.
        const size_t bytes = size_t(reader.row_width) * (reader.pixel_kind == kDocKindMask8 ? 1 : 4);
        FuzzBuffer row(bytes);
        for (int32_t r = 0; r <= reader.row_count; ++r) {
            const int16_t result = doc_file_read_row(reader, r % 2 ? nullptr : row.Get());
            fuzz_check(reader.rows_read <= reader.row_count, "no row beyond the plane's count");
            if (result != kDocRowOk)
                break;
        }
    }
}

void look_up(DocBlockReader& reader, uint32_t type, int16_t id)
{
    uint8_t name[256];
    int32_t position = -1;
    OktHandle data = doc_file_read_chunk(reader, type, id, name, &position);
    if (!data)
        return;
    fuzz_check(position >= 0 && int64_t(position) + OktGetHandleSize(data) <= reader.file_length,
               "a chunk's data lie in the file");
    OktDisposeHandle(data);
}

void read_chunks(DocBlockReader& reader, const std::vector<uint8_t>& file)
{
    // The types and ids of the first entries, read straight from the bytes.
    size_t at = size_t(reader.base) + reader.header.chunk_area_offset;
    for (int k = 0; k < kChunksTried && reader.header.chunk_area_offset != 0 && at + 10 <= file.size(); ++k) {
        look_up(reader, load_be32(&file[at + 4]), int16_t(load_be16(&file[at + 8])));
        const uint32_t size = load_be32(&file[at]);
        if (size < 18)
            break;
        at += size;
    }
    look_up(reader, OktFourCC("FHUF"), 0);
    look_up(reader, OktFourCC("MASK"), 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    const FuzzFile disk(data, size);
    fuzz_check(alloc_io_buffer_pool(-8192), "the I/O buffer pool can be had");
    fuzz_check(init_row_codec_tables(), "the row-codec tables can be had");
    BufferedFile f;
    fuzz_check(OktHOpen(0, 0, disk.Name(), kOktPermRead, &f.pb.refNum) == kOktNoErr, "the file opens");
    f.BeginRead(0, 1, 0);
    int32_t base = 0;
    for (;;) {
        std::unique_ptr<DocBlockReader> reader = doc_file_open_read(&f, 256, base);
        if (!reader)
            break;
        read_planes(*reader);
        read_chunks(*reader, file);
        int32_t next = 0;
        const DocChain chain = doc_file_next_block(*reader, &next);
        doc_file_close_read(std::move(reader));
        if (chain != DocChain::Next)
            break;
        fuzz_check(next > base, "the block chain moves forward");
        base = next;
    }
    OktFSClose(f.pb.refNum);
    free_io_buffer_pool();
    return 0;
}
