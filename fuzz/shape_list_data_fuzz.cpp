// fuzz/shape_list_data_fuzz.cpp: a shape list blob (the payload of scripts'
// shape commands) from damaged or hostile bytes: read_shape_list_data never
// reads past the blob (counts, point counts, link text sizes and nesting
// checked first), and what it takes writes a blob that reads back into the
// same bytes again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "layers/shape_floater.h"
#include "shapes/vector/shape_chunk.h"
#include "toolkit/circular_list.h"

namespace {

void free_list(CircularList* list)
{
    while (!list_is_empty(list)) {
        CircularList* node = list->next;
        list_unlink(node);
        free_shape_floater(static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(node)));
    }
}

int16_t count_of(const CircularList* list)
{
    return int16_t(list_count(list));
}

const ShapeRecord* first_of(const CircularList* list)
{
    return static_cast<const ShapeRecord*>(static_cast<const FloaterRecord*>(list->next));
}

std::vector<uint8_t> written(const CircularList* list)
{
    std::vector<uint8_t> bytes(shape_list_data_size(first_of(list), count_of(list)));
    const uint8_t* end = write_shape_list_data(bytes.data(), first_of(list), count_of(list));
    fuzz_check(end == bytes.data() + bytes.size(), "the blob fills its computed size");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // A copy of exactly the input, so that the sanitizers see any read past it.
    std::vector<uint8_t> input(data, data + size);
    CircularList list;
    list_init(&list);
    size_t remaining = input.size();
    const uint8_t* end = read_shape_list_data(input.data(), &remaining, &list, nullptr);
    if (end == nullptr) {
        free_list(&list);
        return 0;
    }
    fuzz_check(end + remaining == input.data() + input.size(), "the rest is what is left");
    const std::vector<uint8_t> once = written(&list);
    free_list(&list);
    size_t again_remaining = once.size();
    fuzz_check(read_shape_list_data(once.data(), &again_remaining, &list, nullptr) != nullptr &&
                   again_remaining == 0,
               "a written blob reads back whole");
    fuzz_check(written(&list) == once, "a written blob reads back into the same bytes");
    free_list(&list);
    return 0;
}
