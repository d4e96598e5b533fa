#include "fileio/doc_container.h"

void store_doc_file_header(const DocFileHeader&, uint8_t*) {}
DocFileHeader load_doc_file_header(const uint8_t*)
{
    return {};
}
void store_doc_chunk_entry(const DocChunkEntry&, uint8_t*) {}
DocChunkEntry load_doc_chunk_entry(const uint8_t*)
{
    return {};
}
int32_t doc_resolution_fixed(double)
{
    return 0;
}
double doc_header_resolution(const DocFileHeader&)
{
    return 72.0;
}
std::unique_ptr<DocBlockWriter> doc_file_open_write(BufferedFile*, int32_t, int32_t, int16_t, int16_t, bool,
                                                    int32_t)
{
    return nullptr;
}
void doc_file_write_header(DocBlockWriter&) {}
void doc_file_write_level_map(DocBlockWriter&) {}
void doc_file_count_row(DocBlockWriter&, const void*, uint32_t*) {}
void doc_file_write_slot_table(DocBlockWriter&) {}
void doc_file_begin_plane(DocBlockWriter&, int16_t, int16_t) {}
void doc_file_write_row(DocBlockWriter&, const void*) {}
void doc_file_write_chunk(DocBlockWriter&, OktHandle, uint32_t, int16_t, const uint8_t*) {}
void doc_file_end_chunks(DocBlockWriter&) {}
void doc_file_close_write(std::unique_ptr<DocBlockWriter>, bool) {}
std::unique_ptr<DocBlockReader> doc_file_open_read(BufferedFile*, int16_t, int32_t)
{
    return nullptr;
}
bool doc_file_select_plane(DocBlockReader&, int16_t)
{
    return false;
}
bool doc_file_set_plane_size(DocBlockReader&, int32_t, int32_t)
{
    return false;
}
int16_t doc_file_read_row(DocBlockReader&, void*)
{
    return kDocRowUndecodable;
}
OktHandle doc_file_read_chunk(DocBlockReader&, uint32_t, int16_t, uint8_t*, int32_t*)
{
    return nullptr;
}
DocChain doc_file_next_block(const DocBlockReader&, int32_t*)
{
    return DocChain::Damaged;
}
void doc_file_close_read(std::unique_ptr<DocBlockReader>) {}
