// fuzz/kromble_engine_fuzz.cpp: instruction lists of any shape (opcodes,
// operand kinds, slots, flags and values from the input, not only what the
// compiler makes) run over a small picture A and, when the input asks, a
// picture B whose area lies anywhere about it. Nothing outside area A
// changes, nothing of B outside its area does, and a run that fails before
// its first row (message 13 or 14) changes nothing at all.
//
// Input: the sizes and places (8 bytes), the instruction count (1 byte),
// then instructions of 22 bytes each (opcode, source count, and four operands of kind,
// slot, flags choice and value), then pixel bytes for the pictures.
#include <vector>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine.h"
#include "fuzz/fuzz_documents.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

int16_t fuzz_opcode(uint8_t byte)
{
    return int16_t(int(byte % 40) - 3); // the table's 0..32 and a few on each side
}

KrombleOperand fuzz_operand(FuzzInput& in)
{
    KrombleOperand operand;
    operand.kind = uint8_t(in.Byte() % 48);
    operand.slot = in.Byte();
    const uint8_t flags = in.Byte();
    operand.flags = flags < 100   ? kKrombleImageA
                    : flags < 180 ? kKrombleImageB
                    : flags < 220 ? 0
                                  : int16_t(flags << 8);
    operand.value = int16_t(in.Word());
    return operand;
}

// Small slots most of the time, so that reads of written slots happen.
void fold_slot(KrombleOperand& operand, uint8_t choice)
{
    if (choice < 200)
        operand.slot = uint8_t(operand.slot % 6);
}

DocumentRecord* fuzz_picture(FuzzInput& in, int16_t height, int16_t width)
{
    DocumentRecord* document = picture_new_default(height, width, nullptr, 0, 0);
    if (document == nullptr)
        return nullptr;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (uint32_t& p : row)
            p = uint32_t(in.Word()) << 16 | in.Word();
        fuzz_check(tile_grid_put_row(&document->color_plane, y, 0, width, row.data()),
                   "a row of the picture");
    }
    return document;
}

std::vector<uint32_t> fuzz_pixels(DocumentRecord* document)
{
    std::vector<uint32_t> all(size_t(document->height) * size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
        fuzz_check(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                     &all[size_t(y) * document->width]),
                   "a row read back");
    return all;
}

bool inside(const KrombleArea& area, int32_t y, int32_t x)
{
    return y >= area.top && y < area.bottom && x >= area.left && x < area.left + area.width;
}

// Every pixel outside `area` as it was.
void check_outside_unchanged(DocumentRecord* document, const KrombleArea& area,
                             const std::vector<uint32_t>& before)
{
    const std::vector<uint32_t> after = fuzz_pixels(document);
    for (int32_t y = 0; y < document->height; ++y)
        for (int32_t x = 0; x < document->width; ++x)
            if (!inside(area, y, x))
                fuzz_check(after[size_t(y) * document->width + size_t(x)] ==
                               before[size_t(y) * document->width + size_t(x)],
                           "nothing changes outside the area");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    // Messages of a run are kept until the next compilation: an empty one
    // clears them, so that a long fuzzing run does not pile them up.
    CircularList empty;
    list_init(&empty);
    KrombleInstruction* unused = nullptr;
    int32_t unused_count = 0;
    (void)kromble_compile(&empty, &unused, &unused_count);
    FuzzInput in(data, size);
    const int16_t a_height = int16_t(1 + in.Byte() % 6), a_width = int16_t(1 + in.Byte() % 12);
    const uint8_t b_choice = in.Byte();
    const int16_t b_height = int16_t(1 + in.Byte() % 6), b_width = int16_t(1 + in.Byte() % 12);
    const int16_t b_top = int16_t(int(in.Byte() % 13) - 6), b_left = int16_t(int(in.Byte() % 25) - 12);
    const uint8_t a_inset = in.Byte();
    const int16_t count = int16_t(in.Byte() % (kKrombleCodeCapacity + 1));
    std::vector<KrombleInstruction> code(static_cast<size_t>(count));
    for (KrombleInstruction& instruction : code) {
        instruction.opcode = fuzz_opcode(in.Byte());
        instruction.source_count = int16_t(in.Byte() % 4);
        instruction.destination = fuzz_operand(in);
        for (KrombleOperand& source : instruction.sources) {
            source = fuzz_operand(in);
            fold_slot(source, instruction.destination.value & 0xFF);
        }
        fold_slot(instruction.destination, uint8_t(instruction.destination.value >> 8));
    }
    DocumentRecord* a_doc = fuzz_picture(in, a_height, a_width);
    DocumentRecord* b_doc = b_choice < 128 ? fuzz_picture(in, b_height, b_width) : nullptr;
    if (a_doc == nullptr)
        return 0;
    // Area A inside its picture (the operation areas are); area B anywhere
    // about its picture, as large or small as it likes.
    const int16_t top = int16_t(a_inset % a_height), left = int16_t((a_inset >> 4) % a_width);
    const KrombleArea a{
        a_doc, top, left, a_height, a_width, int16_t(a_height - top), int16_t(a_width - left)};
    const int16_t b_rows = int16_t(1 + (b_choice >> 2) % 8), b_columns = int16_t(1 + (b_choice >> 4) % 14);
    const KrombleArea b{b_doc,  b_top,    b_left, int16_t(b_top + b_rows), int16_t(b_left + b_columns),
                        b_rows, b_columns};
    const std::vector<uint32_t> a_before = fuzz_pixels(a_doc);
    const std::vector<uint32_t> b_before = b_doc != nullptr ? fuzz_pixels(b_doc) : std::vector<uint32_t>{};
    const bool done = kromble_run(&a, b_doc != nullptr ? &b : nullptr, code.data(), count);
    check_outside_unchanged(a_doc, a, a_before);
    if (b_doc != nullptr)
        check_outside_unchanged(b_doc, b, b_before);
    if (!done && !kromble_reports().empty()) {
        fuzz_check(fuzz_pixels(a_doc) == a_before, "a stopped run changes nothing of A");
        if (b_doc != nullptr)
            fuzz_check(fuzz_pixels(b_doc) == b_before, "a stopped run changes nothing of B");
    }
    picture_release(a_doc);
    if (b_doc != nullptr)
        picture_release(b_doc);
    return 0;
}
