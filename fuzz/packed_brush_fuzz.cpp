// fuzz/packed_brush_fuzz.cpp: a damaged or hostile packed brush, as the
// pre-built brush file hands it back. The input is the block. Whatever the
// bytes, a block is either refused with the dab table left as it was, or
// becomes the dab table with every mask it points at inside the block; and
// packing the live block again leaves everything after the variant as it was.
#include <cstring>
#include <vector>

#include "brush/brush_packing.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    OktHandle block = OktNewHandle(int32_t(size));
    fuzz_check(block != nullptr, "the block fits in memory");
    if (size > 0)
        std::memcpy(*block, data, size);
    const bool sound = packed_brush_is_sound(block);
    free_dab_table();
    if (!unpack_brush_record(block)) {
        fuzz_check(!sound, "a sound block unpacks");
        fuzz_check(current_dab_table.sets == nullptr && current_dab_table.packed_dab_handle == nullptr,
                   "a refused block leaves the table alone");
        OktDisposeHandle(block);
        return 0;
    }
    fuzz_check(sound, "only a sound block unpacks");
    const char* begin = *block;
    const DabTable& table = current_dab_table;
    for (int32_t i = 0; i < table.set_count; ++i) {
        const DabSet* set = table.sets[i];
        for (int32_t k = 0; k < set->phases * set->phases; ++k) {
            const DabMask* mask = set->mask(k);
            if (mask == nullptr)
                continue;
            const char* at = reinterpret_cast<const char*>(mask);
            fuzz_check(at >= begin && at + 8 + size_t(mask->height) * size_t(mask->width) <= begin + size,
                       "a mask lies inside the block");
        }
        (void)pick_dab_mask(0x12345, -0x6789, *set);
    }
    const std::vector<uint8_t> before(data, data + size);
    bool live = false;
    OktHandle again = PenPack(live);
    fuzz_check(live && again == block, "the live block is packed in place");
    fuzz_check(std::memcmp(*again + kVariantRecordBytes, before.data() + kVariantRecordBytes,
                           size - kVariantRecordBytes) == 0,
               "packing in place keeps what follows the variant");
    free_dab_table();
    return 0;
}
