// The custom palettes file: a card line, the records of the card's commands
// and an empty line for every palette, in text lines ending CR LF.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/floating_palette.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_geometry.h"
#include "platform/plat_file.h"
#include "script/palette_command_text.h"
#include "script/palette_commands.h"
#include "toolkit/counted_string.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_strstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Zemra::Lumarti::Commands::CCmdMenuCmd;
using Zemra::Lumarti::Commands::CCommand;
using Zemra::Lumarti::Commands::CCustomPalCommand;
using Zemra::Lumarti::Commands::command_read;

namespace {

constexpr int kCardLineChars = 511;
constexpr char kCardOpen[] = "<card>";
constexpr char kCardClose[] = "</card>";
// A palettes file is a few kilobytes; anything far larger is not one.
constexpr uint64_t kMaxPalettesFileBytes = 64u << 20;
constexpr OktRect kFirstImportRect = {100, 100, 300, 164};
constexpr int16_t kCascadeStep = 30;

struct CardLine {
    int16_t number = 0;
    int16_t content_height = 0;
    CountedString31 name{};
};

// "<card>number,height,name</card>": the number from -1 up, both within 16
// bits, a name of at least one character up to the next "<", cut to 31.
bool parse_card_line(const char* line, CardLine* card)
{
    if (std::strncmp(line, kCardOpen, std::strlen(kCardOpen)) != 0)
        return false;
    const char* at = line + std::strlen(kCardOpen);
    long number = 0;
    long height = 0;
    if (!parse_bounded_number(&at, -1, INT16_MAX, &number) || *at++ != ',' ||
        !parse_bounded_number(&at, INT16_MIN, INT16_MAX, &height) || *at++ != ',')
        return false;
    const size_t length = std::strcspn(at, "<");
    if (length == 0)
        return false;
    card->number = static_cast<int16_t>(number);
    card->content_height = static_cast<int16_t>(height);
    card->name[0] = static_cast<uint8_t>(std::min(length, static_cast<size_t>(kCardNameChars)));
    std::memcpy(card->name + 1, at, card->name[0]);
    return true;
}

// A command a palette can hold: on a cell, one or two cells wide.
bool command_fits_card(const CCustomPalCommand& command)
{
    return command.first >= 0 && command.second >= 0 && command.third >= 1 && command.third <= 2;
}

// Reads the card's command records up to the one that does not read; false
// when a record was read that no card can hold (the load ends).
bool read_card_commands(TQZiostream& in, score_card_object* card)
{
    for (;;) {
        std::unique_ptr<CCommand> read(command_read(in));
        auto* command = dynamic_cast<CCustomPalCommand*>(read.get());
        if (command == nullptr)
            return true;
        if (!command_fits_card(*command))
            return false;
        read.release();
        if (auto* menu_command = dynamic_cast<CCmdMenuCmd*>(command))
            add_menu_command_button(card, menu_command);
        else
            add_library_button(card, command);
    }
}

// The text with every line feed written as CR LF.
std::string with_crlf(const char* text, size_t length)
{
    std::string out;
    out.reserve(length + length / 16);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

// Writes the bytes to a new file beside `path` and renames it over `path`,
// so that a failed write never leaves a half-written file behind.
bool replace_file(const char* path, const std::string& bytes)
{
    const std::string temporary = std::string(path) + ".tmp";
    (void)plat_file_delete(temporary.c_str());
    if (plat_file_create_new(temporary.c_str()) != 0)
        return false;
    int fd = -1;
    if (plat_file_open(temporary.c_str(), 2, fd) != 0) {
        (void)plat_file_delete(temporary.c_str());
        return false;
    }
    size_t put = 0;
    const bool written = plat_file_write(fd, bytes.data(), bytes.size(), put) == 0;
    const bool closed = plat_file_close(fd) == 0;
    if (!written || !closed || plat_file_rename_over(temporary.c_str(), path) != 0) {
        (void)plat_file_delete(temporary.c_str());
        return false;
    }
    return true;
}

bool read_whole_file(const char* path, std::vector<char>* bytes)
{
    int fd = -1;
    if (plat_file_open(path, 1, fd) != 0)
        return false;
    uint64_t size = 0;
    size_t got = 0;
    bool ok = plat_file_size(fd, size) == 0 && size <= kMaxPalettesFileBytes;
    if (ok) {
        bytes->resize(static_cast<size_t>(size) + 1);
        ok = plat_file_read(fd, bytes->data(), static_cast<size_t>(size), got) == 0;
        bytes->resize(got + 1);
        bytes->back() = '\0';
    }
    (void)plat_file_close(fd);
    return ok;
}

bool write_palettes_file(const char* path, score_card_object* const* cards, int count, bool keep_numbers)
{
    TQZstrstream out;
    for (int i = 0; i < count; ++i)
        if (cards[i] != nullptr)
            write_custom_palette(cards[i], out, keep_numbers);
    if (out.Failed())
        return false;
    const int32_t length = out.Position();
    std::unique_ptr<char, void (*)(void*)> text(out.Freeze(), [](void* p) { memmgr_free(p); });
    return replace_file(path, with_crlf(text.get(), static_cast<size_t>(length)));
}

} // namespace

void write_custom_palette(const score_card_object* card, TQZiostream& out, bool keep_number)
{
    if (card->owner == nullptr || card->owner->window == nullptr)
        return;
    // A "<" would end the name early when the file is read.
    char name[kCardNameChars + 1];
    size_t length = 0;
    for (uint8_t i = 1; i <= card->name[0]; ++i)
        if (card->name[i] != '<')
            name[length++] = static_cast<char>(card->name[i]);
    name[length] = '\0';
    char line[kCardLineChars + 1];
    std::snprintf(line, sizeof line, "%s%d,%d,%s%s", kCardOpen, keep_number ? card->palette_number : -1,
                  card->content_height, name, kCardClose);
    write_text_line(out, line);
    for_each_in_added_order<palette_obj>(card->children, [&](const palette_obj* child) {
        if (const CCustomPalCommand* command = custom_palette_command(child))
            command->Write(out);
    });
    write_text_line(out, "");
}

void save_custom_palettes()
{
    std::vector<score_card_object*> cards = existing_custom_palettes();
    write_palettes_file(custom_palettes_path().c_str(), cards.data(), static_cast<int>(cards.size()), true);
}

bool export_custom_palettes(const char* path, score_card_object* const* cards, int count)
{
    return write_palettes_file(path, cards, count, false);
}

void read_custom_palettes(TQZiostream& in, bool with_windows)
{
    OktRect rect = kFirstImportRect;
    char line[kCardLineChars + 2];
    CardLine card_line;
    while (read_text_line(in, line, kCardLineChars) && parse_card_line(line, &card_line)) {
        score_card_object* card = new_custom_palette(rect, card_line.number, card_line.name,
                                                     card_line.content_height, with_windows);
        OktOffsetRect(&rect, kCascadeStep, kCascadeStep);
        if (card == nullptr || !read_card_commands(in, card))
            break;
    }
}

void load_custom_palettes(const char* path)
{
    std::vector<char> bytes;
    if (!read_whole_file(path != nullptr ? path : custom_palettes_path().c_str(), &bytes))
        return;
    TQZstrstream in(bytes.data());
    read_custom_palettes(in, path != nullptr);
    rebuild_custom_palette_menu();
    update_palette_menu_checks();
}
