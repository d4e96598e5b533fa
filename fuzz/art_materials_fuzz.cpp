// fuzz/art_materials_fuzz.cpp: the two art-material records that come from
// library files: a paper resource and a gradation record, as stored. The
// first byte chooses which (and the paper's kind); the rest is the record.
// A paper is installed as the grain buffer and every lookup is run over it;
// a gradation is swapped to machine order, chosen, and every type of row is
// rendered from it. Whatever the bytes, nothing is read outside them.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "toolkit/user_abort.h"

namespace {

OktHandle handle_of(const uint8_t* data, size_t size)
{
    OktHandle h = OktNewHandle(int32_t(size));
    fuzz_check(h != nullptr, "a handle");
    if (size > 0)
        std::memcpy(*h, data, size);
    return h;
}

void paper(const uint8_t* data, size_t size, bool is_32bit, uint8_t scale_choice)
{
    CurrentPaper& current = current_paper();
    current.scale = scale_choice & 1 ? 0x8000 : 0x10000;
    current.inverted = scale_choice & 2 ? 1 : 0;
    current.offset_row = int16_t(scale_choice * 7);
    current.offset_column = int16_t(-scale_choice);
    if (!install_paper_resource(handle_of(data, size), is_32bit))
        return;
    fuzz_check(current.width > 0 && current.rows > 0 && current.stride >= size_t(current.width) + 240,
               "a loaded paper has a size and a repeating stride");
    std::vector<uint8_t> row(700);
    std::vector<uint32_t> words(700);
    get_paper_grain_row(-3, 1000, 700, row.data());
    get_paper_grain_row32(12345, -777, 700, words.data());
    for (size_t i = 0; i < row.size(); ++i)
        (void)paper_grain_value_at(int16_t(i * 31), int16_t(-int(i)));
    (void)paper_grain_run(5, 3, 700, row.data());
    invert_paper_grain();
}

void gradation(const uint8_t* data, size_t size, uint8_t type)
{
    OktHandle h = handle_of(data, size);
    swap_gradation_record(reinterpret_cast<uint8_t*>(*h), size, true);
    if (!choose_gradation(h, nullptr))
        return;
    std::vector<uint32_t> row(300);
    for (int16_t t = 0; t < 4; ++t) {
        store_gradation_type(int16_t((type + t) % 4));
        mark_gradation_ramp_changed();
        gradation_fill_area() = GradationFillArea{{-5, -7, 40, 90}, {10, 20}, nullptr, 0};
        setup_gradation_geometry();
        render_gradation_row(-200, 13, 300, row.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    if (choice & 0x80)
        gradation(data + 1, size - 1, choice);
    else
        paper(data + 1, size - 1, (choice & 0x40) != 0, choice);
    return 0;
}
