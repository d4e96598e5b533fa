// fuzz/path_resource_fuzz.cpp: path lists read from 'QWKT' path resources in
// the file form (big-endian words). A list the reader accepts must write out
// and read back; from the second writing on the bytes stay the same (the
// first may differ: a curve path stored without points gets them rebuilt by
// flattening when it is read again). A refused resource leaves the list empty.
//
// Input: the resource's bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_resource.h"
#include "toolkit/circular_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the resource shows.
    const std::vector<uint8_t> input(data, data + size);
    CircularList list;
    list_init(&list);
    if (!read_path_list_file_form(&list, input, false)) {
        fuzz_check(list_is_empty(&list), "a refused resource leaves the list empty");
        return 0;
    }
    std::vector<uint8_t> written;
    for (int round = 0; round < 2 && write_path_list_file_form(&list, 0, &written); ++round) {
        free_path_list(&list);
        fuzz_check(read_path_list_file_form(&list, written, false), "a written list reads back");
    }
    std::vector<uint8_t> rewritten;
    if (!written.empty())
        fuzz_check(write_path_list_file_form(&list, 0, &rewritten) && rewritten == written,
                   "a list reads back the same");
    free_path_list(&list);
    return 0;
}
