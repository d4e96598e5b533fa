#include "fileio/doc_huffman.h"

CodeNode* g_code_nodes = nullptr;
DecodeEntry* g_decode_table = nullptr;
bool init_row_codec_tables()
{
    return false;
}
int16_t build_code_tree(const uint32_t*)
{
    return 0;
}
void assign_codes(int16_t) {}
int16_t build_decode_table(int16_t)
{
    return 0;
}
void write_decode_table(BufferedFile*, int16_t) {}
bool load_decode_table(const uint8_t*, int16_t)
{
    return false;
}
bool load_decode_table_entries(const DecodeEntry*, int16_t)
{
    return false;
}
void collect_row_codes(RowCodes*) {}
size_t pack_huffman(const uint8_t*, size_t, const RowCodes&, uint8_t*, size_t)
{
    return SIZE_MAX;
}
bool build_row_decoder(RowDecoder*, int16_t)
{
    return false;
}
bool unpack_huffman(const RowDecoder&, const uint8_t*, size_t, uint8_t*, size_t)
{
    return false;
}
