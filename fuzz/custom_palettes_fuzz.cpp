// fuzz/custom_palettes_fuzz.cpp: the custom palettes file read from the
// input, and the command records on their own. Every palette read must hold
// a number the table can index and buttons on cells; every command read
// must write a record that reads back the same.
//
// Input: the file's text.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "palettes/custom_palettes.h"
#include "palettes/floating_palette.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "script/palette_commands.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_strstream.h"

namespace {

using namespace Zemra::Lumarti::Commands;

std::string written(const CCommand& command)
{
    TQZstrstream out;
    command.Write(out);
    const int32_t length = out.Position();
    char* text = out.Freeze();
    std::string result(text, static_cast<size_t>(length));
    memmgr_free(text);
    return result;
}

void check_palettes()
{
    std::vector<score_card_object*> cards;
    for (size_t number = 0; number < g_palette_table.size(); ++number) {
        score_card_object* card = g_palette_table[number];
        if (card == nullptr)
            continue;
        fuzz_check(card->palette_number == static_cast<int16_t>(number), "a card stands at its number");
        fuzz_check(card->name[0] <= 31, "a card's name holds at most 31 characters");
        for_each_in_added_order<palette_obj>(card->children, [](const palette_obj* child) {
            const CCustomPalCommand* command = custom_palette_command(child);
            fuzz_check(command != nullptr && command->first >= 0 && command->second >= 0 &&
                           command->third >= 1 && command->third <= 2,
                       "every button sits on a cell, one or two wide");
        });
        cards.push_back(card);
    }
    remove_custom_palettes(cards.data(), static_cast<int>(cards.size()));
    g_palette_table.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers take a C string: the text up to its first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        TQZstrstream in(text.c_str());
        read_custom_palettes(in, false);
        check_palettes();
    }
    TQZstrstream in(text.c_str());
    const std::unique_ptr<CCommand> command(command_read(in));
    if (command != nullptr) {
        const std::string record = written(*command);
        TQZstrstream again(record.c_str());
        const std::unique_ptr<CCommand> copy(command_read(again));
        fuzz_check(copy != nullptr && written(*copy) == record, "a command's record reads back the same");
    }
    return 0;
}
