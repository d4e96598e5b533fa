// fuzz/resource_byte_order_fuzz.cpp: the resource byte-order converter over
// arbitrary blocks. The first byte chooses the type index (past the table
// too); the rest is the block, in a buffer of exactly its size. A block the
// converter takes in one direction must come back byte for byte through the
// other; a refused block must be left as it was.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"

namespace {

void check_direction(int32_t first, int32_t index, const uint8_t* block, size_t size)
{
    const std::unique_ptr<uint8_t[]> data(new uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        std::memcpy(data.get(), block, size);
    const int32_t length = int32_t(size);
    const int32_t second = first == kToMachineOrder ? kToFileOrder : kToMachineOrder;
    if (convert_resource_byte_order(first, index, length, data.get()) == 0) {
        fuzz_check(size == 0 || std::memcmp(data.get(), block, size) == 0, "a refused block is unchanged");
        return;
    }
    fuzz_check(convert_resource_byte_order(second, index, length, data.get()) == 1,
               "a converted block converts back");
    fuzz_check(size == 0 || std::memcmp(data.get(), block, size) == 0, "a block comes back byte for byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // A few indexes past the table, which leave every block alone.
    const int32_t index = in.Byte() % (kResourceTypeCount + 4);
    if (in.RestSize() > size_t(INT32_MAX))
        return 0;
    check_direction(kToMachineOrder, index, in.Rest(), in.RestSize());
    check_direction(kToFileOrder, index, in.Rest(), in.RestSize());
    return 0;
}
