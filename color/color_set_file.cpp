// color/color_set_file.cpp: the open colour set's block, the reader and the
// writer of its text file, and the save question.
#include "color/color_set_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "color/color_set_file_internal.h"
#include "color/color_set_palette.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/text_file.h"
#include "toolkit/text_scan.h"
#include "toolkit/user_abort.h"

namespace {

// Keeps the open colour set in one resizable block: fixed-size entries in front, zero-terminated
// names behind them, each entry holding its name's offset from the start of the block. Reading
// loads the text into the shared line reader, parses it in two passes and frees it, and replaces
// the open set only after the parse has succeeded. Appending, renaming and removing resize the
// block and keep the offsets in step. Writing builds the whole text first and swaps it in through
// a temporary file. After a read or a save the bound controls are told the new state.
constexpr int16_t kSetNoMemoryMessage = 11;
constexpr int16_t kSetCannotCreateMessage = 21;
constexpr int16_t kSetSavePrompt = 226;
constexpr int16_t kSetOpenPrompt = 227;
constexpr int16_t kSetSyntaxMessage = 294;
constexpr int16_t kSetCannotLoadMessage = 605;
constexpr int16_t kSetFileNamesList = 3;
constexpr int16_t kSetDefaultName = 29;
constexpr int16_t kSetSaveAlert = 282;
constexpr uint32_t kSetFileType = OktFourCC("PCST");

// A line longer than this is read cut, in both passes alike.
constexpr std::size_t kSetLineBytes = 4096;
// The count of a set is held in an int16_t, so this is the most it can express.
constexpr int32_t kSetMaxCount = 32767;

// The address comes from dereferencing the handle and may change when the block is resized, so
// fetch it again after resize_set_block.
uint8_t* set_block_bytes(const ColorSet& set)
{
    return set.entries ? reinterpret_cast<uint8_t*>(*set.entries) : nullptr;
}

// No handle, or a size that is not positive, counts as 0, which makes the bounds checks of the
// callers fail.
std::size_t set_block_size(const ColorSet& set)
{
    const int32_t size = set.entries ? OktGetHandleSize(set.entries) : 0;
    return size > 0 ? std::size_t(size) : 0;
}

// The handle grown or shrunk to `size` bytes; false (unchanged) when it cannot be.
bool resize_set_block(OktHandle block, std::size_t size)
{
    // Handle sizes are int32_t; a larger value would be cut by the cast below.
    if (size > std::size_t(INT32_MAX))
        return false;
    OktSetHandleSize(block, int32_t(size));
    // OktSetHandleSize returns nothing, so its outcome has to be read from OktMemError before
    // another memory call.
    return OktMemError() == kOktNoErr;
}

// Blanks between the tokens of a line: controls and the space. Bytes from
// 128 up are not blanks here, so a name written in UTF-8 keeps its first
// letter.
bool is_set_blank(char c)
{
    // The cast matters where char is signed, as bytes from 128 up would be negative. Zero is not a
    // blank, so skipping stops at the end of the string.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 1 && u <= 32) || u == 127;
}

void skip_set_blanks(const char*& p)
{
    while (is_set_blank(*p))
        ++p;
}

char set_upper(char c)
{
    // Plain ASCII arithmetic, independent of the locale; other bytes pass through unchanged.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// After blanks, the character `want` (letters in either case).
bool take_set_char(const char*& p, char want)
{
    skip_set_blanks(p);
    // On a mismatch `p` has passed the blanks but not the character, so the caller can still test
    // for something else there.
    if (set_upper(*p) != want)
        return false;
    ++p;
    return true;
}

// After blanks, an optional '-' and decimal digits, saturated to the int32
// range.
bool take_set_decimal(const char*& p, int32_t* out)
{
    skip_set_blanks(p);
    // Scanning runs on a copy, so a failure leaves `p` at the start of the number.
    const char* q = p;
    const bool negative = *q == '-';
    if (negative)
        ++q;
    if (*q < '0' || *q > '9')
        return false;
    int64_t value = 0;
    // The cap is one above INT32_MAX, so that the most negative int32 stays reachable and the
    // int64 product cannot overflow. "99999999999" stops at 2147483648 and is clamped to
    // 2147483647; with a minus sign it becomes -2147483648.
    for (; *q >= '0' && *q <= '9'; ++q)
        value = std::min<int64_t>(value * 10 + (*q - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    *out = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    p = q;
    return true;
}

// "K" ":" number: one colour channel, clamped to 0..255 so that it stays in
// its byte.
bool take_set_channel(const char*& p, char key, uint32_t* out)
{
    // "R: 300" gives 255 and "R:-5" gives 0; neither is an error.
    int32_t value = 0;
    if (!take_set_char(p, key) || !take_set_char(p, ':') || !take_set_decimal(p, &value))
        return false;
    *out = uint32_t(std::clamp<int32_t>(value, 0, 255));
    return true;
}

// R, G, B channels with the keys `prefix` + R/G/B, separated by commas.
bool take_set_color(const char*& p, char prefix, uint32_t* rgb)
{
    // The channels are collected locally and packed only once all three are read, so a failure
    // leaves `rgb` alone. R 255, G 128, B 0 give 0xFF8000.
    uint32_t r = 0, g = 0, b = 0;
    // A zero prefix means the plain keys R, G and B; with 'A' the keys are AR, AG and AB. Prefix
    // and key are taken separately, so blanks between them are allowed.
    if (prefix) {
        if (!take_set_char(p, prefix) || !take_set_channel(p, 'R', &r) || !take_set_char(p, ',') ||
            !take_set_char(p, prefix) || !take_set_channel(p, 'G', &g) || !take_set_char(p, ',') ||
            !take_set_char(p, prefix) || !take_set_channel(p, 'B', &b))
            return false;
    } else if (!take_set_channel(p, 'R', &r) || !take_set_char(p, ',') || !take_set_channel(p, 'G', &g) ||
               !take_set_char(p, ',') || !take_set_channel(p, 'B', &b)) {
        return false;
    }
    *rgb = r << 16 | g << 8 | b;
    return true;
}

// "KV" ":" real: an amount as 16.16, v x 65536 + 0.5 truncated. Not a
// number or not finite: false; beyond the 16.16 range it is clamped.
bool take_set_amount(const char*& p, char key, int32_t* out)
{
    double v = 0;
    if (!take_set_char(p, key) || !take_set_char(p, 'V') || !take_set_char(p, ':'))
        return false;
    skip_set_blanks(p);
    // Infinity and NaN are refused here because clamping could not turn a NaN into a valid
    // integer.
    if (!scan_double(&p, &v) || !std::isfinite(v))
        return false;
    // 0.25 gives 16384.5, truncated to 16384. The clamp has to come before the cast, as converting
    // an out-of-range double to an integer is undefined.
    const double fixed = std::trunc(v * 65536.0 + 0.5);
    *out = int32_t(std::clamp(fixed, double(INT32_MIN), double(INT32_MAX)));
    return true;
}

// Two letters starting an optional group: the pair in either case, then a
// blank or ':'.
bool set_group_starts(const char* p, char first, char second)
{
    // The third character keeps ordinary names apart from groups: "Arctic" has a 'c' there and
    // stays a name, while "AR:" starts a group. The tests run left to right and stop at the first
    // mismatch, so nothing past the terminator is read.
    return set_upper(p[0]) == first && set_upper(p[1]) == second && (is_set_blank(p[2]) || p[2] == ':');
}

// The order is a contract: apply_set_header switches on these positions and color_set_file_text
// lists its values in the same order. Change all three together.
constexpr const char* kSetKeywords[] = {"ROWS", "COLS", "WIDTH", "HEIGHT", "TEXTHEIGHT", "SPACING"};

// Result of one parsed line. `name` points into the caller's line buffer, so it has to be used
// before the next line is read.
struct SetLine {
    bool keyword = false;
    int16_t keyword_index = 0;
    int16_t value = 0;
    ColorSetEntry entry{};
    const char* name = "";
};

// One line of the file: a keyword line, a colour line, or false.
bool parse_set_line(const char* line, SetLine& out)
{
    const char* p = line;
    skip_set_blanks(p);
    const char* word_at = p;
    char word[kScanIdentifierMax + 1];
    // A colour line also starts with a letter, so a word that matches no keyword is not an error;
    // parsing starts again from word_at.
    if (scan_identifier(&p, word, sizeof word, true)) {
        for (int16_t k = 0; k < int16_t(std::size(kSetKeywords)); ++k) {
            if (std::strcmp(word, kSetKeywords[k]) != 0)
                continue;
            int32_t value = 0;
            // The bounds keep the cast to int16_t below exact. Text after the number is not looked
            // at.
            if (!take_set_decimal(p, &value) || value < INT16_MIN || value > INT16_MAX)
                return false;
            out.keyword = true;
            out.keyword_index = k;
            out.value = int16_t(value);
            return true;
        }
    }
    p = word_at;
    ColorSetEntry entry;
    if (!take_set_color(p, 0, &entry.rgb))
        return false;
    // Without an AR group the replacement colour equals the main colour.
    entry.replacement_rgb = entry.rgb;
    skip_set_blanks(p);
    // Once a group is recognised it must be complete; a broken one fails the whole line instead of
    // becoming part of the name.
    if (set_group_starts(p, 'A', 'R') && !take_set_color(p, 'A', &entry.replacement_rgb))
        return false;
    skip_set_blanks(p);
    if (set_group_starts(p, 'H', 'V') &&
        (!take_set_amount(p, 'H', &entry.hue_variability) || !take_set_char(p, ',') ||
         !take_set_amount(p, 'S', &entry.saturation_variability) || !take_set_char(p, ',') ||
         !take_set_amount(p, 'V', &entry.value_variability)))
        return false;
    // Whatever is left is the name. It may be empty, and blanks at its end belong to it.
    skip_set_blanks(p);
    out.keyword = false;
    out.entry = entry;
    out.name = p;
    return true;
}

// A header value inside its range: rows and cols 1..1024, the square 1..256,
// the name line and the gap not negative.
bool apply_set_header(ColorSetGeometry& g, int16_t keyword, int16_t value)
{
    // The numbers are positions in kSetKeywords: 0 ROWS, 1 COLS, 2 WIDTH, 3 HEIGHT, and in the
    // default branch 4 TEXTHEIGHT and 5 SPACING.
    switch (keyword) {
    case 0:
    case 1:
        if (value < 1 || value > kColorSetMaxRowsCols)
            return false;
        (keyword == 0 ? g.rows : g.cols) = value;
        return true;
    case 2:
    case 3:
        if (value < 1 || value > kColorSetMaxSquare)
            return false;
        (keyword == 2 ? g.width : g.height) = value;
        return true;
    default:
        if (value < 0)
            return false;
        (keyword == 4 ? g.text_height : g.spacing) = value;
        return true;
    }
}

// Both passes over the loaded text of the line reader.
ColorSetParseResult parse_loaded_set_lines()
{
    // The first pass checks each line and adds up the space needed, the second fills a block of
    // that size. The text must already be loaded, and freeing it is left to the caller.
    ColorSetParseResult result;
    char line[kSetLineBytes];
    std::size_t count = 0, name_bytes = 0;
    int32_t line_number = 0;
    text_lines_rewind();
    while (text_lines_next(line, sizeof line) == 0) {
        ++line_number;
        SetLine parsed;
        // Header lines may stand anywhere, also between colours, and a repeated one overrides the
        // earlier value.
        if (!parse_set_line(line, parsed) ||
            (parsed.keyword && !apply_set_header(result.geometry, parsed.keyword_index, parsed.value))) {
            result.error = ColorSetParseError::Syntax;
            result.line = line_number;
            return result;
        }
        if (!parsed.keyword) {
            ++count;
            // One more byte for the terminator of the name; an empty name still takes that byte.
            name_bytes += std::strlen(parsed.name) + 1;
        }
    }
    // Tested after all lines, since rows and cols may come in either order. At the upper limits
    // 1024 x 1024 x 2 is 2097152, which fits an int32.
    if (int32_t(result.geometry.rows) * result.geometry.cols * 2 > kColorSetMaxCellBytes) {
        result.error = ColorSetParseError::BadGeometry;
        return result;
    }
    const std::size_t size = count * kColorSetEntryBytes + name_bytes + kColorSetBlockSlack;
    // Both limits are tested before allocating, so the casts to int32_t here and to int16_t below
    // lose nothing. A file without colours is valid and gets a block holding just the slack.
    OktHandle block = count <= std::size_t(kSetMaxCount) && size <= std::size_t(INT32_MAX)
                          ? OktNewHandleClear(int32_t(size))
                          : nullptr;
    // A set beyond the limits is reported in the same way as a failed allocation.
    if (!block) {
        result.error = ColorSetParseError::NoMemory;
        return result;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*block);
    // The first name goes right behind the last entry: with two colours, at twice
    // kColorSetEntryBytes.
    std::size_t index = 0, name_at = count * kColorSetEntryBytes;
    text_lines_rewind();
    // The text is the same and cut at the same length, so the sums of the first pass hold; the
    // index test also bounds the writes.
    while (text_lines_next(line, sizeof line) == 0 && index < count) {
        SetLine parsed;
        if (!parse_set_line(line, parsed) || parsed.keyword)
            continue;
        // The position in the file is kept, so that the set can be sorted back into its saved
        // order.
        parsed.entry.saved_index = int32_t(index);
        parsed.entry.name_offset = uint32_t(name_at);
        const std::size_t length = std::strlen(parsed.name);
        std::memcpy(bytes + name_at, parsed.name, length + 1);
        name_at += length + 1;
        std::memcpy(bytes + index * kColorSetEntryBytes, &parsed.entry, kColorSetEntryBytes);
        ++index;
    }
    result.entries = block;
    result.count = int16_t(count);
    return result;
}

void set_counted_from_c(uint8_t* counted, const char* text)
{
    // A counted string has one length byte, so longer text is cut at 255 characters.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
    counted[0] = uint8_t(n);
    std::memcpy(counted + 1, text, n);
}

void copy_set_counted(uint8_t* to, const uint8_t* from)
{
    // Copies the length byte and the characters; memmove allows the two to overlap.
    std::memmove(to, from, std::size_t(from[0]) + 1);
}

bool same_set_counted(const uint8_t* a, const uint8_t* b)
{
    // Compared byte by byte, so names that differ only in case are different.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Tells the bound controls the set's name and geometry, and redraws the list.
void send_set_states(const ColorSet& set, bool with_display_flags)
{
    set_state_text(kStateColorSetName, set.name, true);
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    set_state_value(kStateColorSetSquareWidth, set.width, true);
    set_state_value(kStateColorSetRows, set.rows, true);
    set_state_value(kStateColorSetColumns, set.cols, true);
    // Reading a set sends these too; saving leaves them out, as it changes neither the geometry
    // nor the lock.
    if (with_display_flags) {
        set_state_flag(kStateColorSetDisplayText, set.text_height != 0, true);
        set_state_flag(kStateColorSetDisplayGrid, set.spacing != 0, true);
        set_state_flag(kStateColorSetLock, set.locked, true);
    }
    set_state_value(kStateColorSetSortType, set.sort_type, true);
}

void report_set_parse_failure(const ColorSetParseResult& result, const uint8_t* file_name)
{
    switch (result.error) {
    case ColorSetParseError::None:
        return;
    case ColorSetParseError::Syntax: {
        // The alert parameter takes a counted string, so the line number is converted first.
        uint8_t number[256];
        set_counted_from_c(number, std::to_string(result.line).c_str());
        set_alert_param(1, number);
        (void)alert_message(kSetSyntaxMessage);
        return;
    }
    case ColorSetParseError::NoMemory:
        (void)alert_message(kSetNoMemoryMessage);
        return;
    case ColorSetParseError::BadGeometry:
        set_alert_param(1, file_name);
        (void)alert_message(kSetCannotLoadMessage);
        return;
    }
}

// Loads the named file or, when it cannot be opened, after alert 605 the
// default set of that folder.
int16_t load_named_set(uint8_t* file_name, int16_t* volume, int32_t* folder_id)
{
    // Name, volume and folder are passed on for the loader to update. After the fallback
    // `file_name` holds the default name, which the caller then uses as the name of the set.
    const int16_t loaded = load_text_file(file_name, volume, folder_id, nullptr);
    if (loaded != kTextCannotOpen)
        return loaded;
    set_alert_param(1, file_name);
    (void)alert_message(kSetCannotLoadMessage);
    uint8_t default_name[256];
    OktGetIndString(default_name, kSetFileNamesList, kSetDefaultName);
    // Without a default name, or when the default itself is what failed, a second attempt would be
    // pointless and the first result stands.
    if (default_name[0] == 0 || same_set_counted(default_name, file_name))
        return loaded;
    copy_set_counted(file_name, default_name);
    return load_text_file(file_name, volume, folder_id, nullptr);
}

bool save_set_command(const CommandCall&)
{
    (void)save_color_set_dialog();
    // The command counts as handled even when the dialog is cancelled or the save fails.
    return true;
}

bool convert_old_sets_command(const CommandCall&)
{
    convert_old_color_sets();
    return true;
}

} // namespace

void ColorSet::set_geometry(const ColorSetGeometry& g)
{
    // Copies the six header values only; lock, sort type, changed mark and entries stay as they
    // are.
    rows = g.rows;
    cols = g.cols;
    width = g.width;
    height = g.height;
    text_height = g.text_height;
    spacing = g.spacing;
}

ColorSet& color_set()
{
    // Created on the first call and shared by all callers, so a reference taken here sees later
    // changes.
    static ColorSet set;
    return set;
}

bool color_set_entry(const ColorSet& set, int32_t index, ColorSetEntry* entry)
{
    // The index is checked against the count and also against the real block size. The entry is
    // copied out, so the copy stays usable when the block moves.
    const uint8_t* bytes = set_block_bytes(set);
    if (!bytes || index < 0 || index >= set.count ||
        (std::size_t(index) + 1) * kColorSetEntryBytes > set_block_size(set))
        return false;
    std::memcpy(entry, bytes + std::size_t(index) * kColorSetEntryBytes, kColorSetEntryBytes);
    return true;
}

bool color_set_put_entry(ColorSet& set, int32_t index, const ColorSetEntry& entry)
{
    // The entry is stored as given, its name_offset included, so start from one read with
    // color_set_entry to keep the name.
    uint8_t* bytes = set_block_bytes(set);
    if (!bytes || index < 0 || index >= set.count ||
        (std::size_t(index) + 1) * kColorSetEntryBytes > set_block_size(set))
        return false;
    std::memcpy(bytes + std::size_t(index) * kColorSetEntryBytes, &entry, kColorSetEntryBytes);
    return true;
}

const char* color_set_entry_name(const ColorSet& set, int32_t index)
{
    // The result points into the block and is good only until the block is next resized or freed.
    // An offset past the end, or a name without a terminator inside the block, yields an empty
    // string.
    ColorSetEntry entry;
    if (!color_set_entry(set, index, &entry))
        return "";
    const std::size_t size = set_block_size(set);
    const uint8_t* bytes = set_block_bytes(set);
    if (entry.name_offset >= size || !std::memchr(bytes + entry.name_offset, 0, size - entry.name_offset))
        return "";
    return reinterpret_cast<const char*>(bytes + entry.name_offset);
}

bool color_set_make_empty(ColorSet& set)
{
    // The new block is made before the old one is freed, so a failure leaves the set as it was.
    // Name and geometry are kept.
    OktHandle block = OktNewHandleClear(int32_t(kColorSetEntryBytes));
    if (!block)
        return false;
    color_set_free(set);
    set.entries = block;
    set.count = 0;
    return true;
}

bool color_set_append_entry(ColorSet& set, const ColorSetEntry& entry, const char* name)
{
    // A block must already exist, even for an empty set; color_set_make_empty provides one.
    if (!set.entries || set.count >= kSetMaxCount)
        return false;
    const std::size_t old_size = set_block_size(set);
    const std::size_t entries_end = std::size_t(set.count) * kColorSetEntryBytes;
    if (entries_end > old_size)
        return false;
    // `name` must not point into this set's block, because the block may move and its contents
    // shift before the name is copied.
    const std::size_t length = std::strlen(name);
    if (!resize_set_block(set.entries, old_size + kColorSetEntryBytes + length + 1))
        return false;
    uint8_t* bytes = set_block_bytes(set);
    // The names area moves up to make room for the new entry, which puts
    // every name one entry further from the start.
    std::memmove(bytes + entries_end + kColorSetEntryBytes, bytes + entries_end, old_size - entries_end);
    // With E as the entry size, a name at offset 2E + 10 now lies at 3E + 10. memcpy is used
    // because the position in the byte block is not assumed to be aligned for uint32_t.
    for (int32_t i = 0; i < set.count; ++i) {
        uint8_t* at = bytes + std::size_t(i) * kColorSetEntryBytes + offsetof(ColorSetEntry, name_offset);
        uint32_t offset;
        std::memcpy(&offset, at, sizeof offset);
        offset += uint32_t(kColorSetEntryBytes);
        std::memcpy(at, &offset, sizeof offset);
    }
    ColorSetEntry added = entry;
    // The new name goes behind everything that was in the block, which now ends one entry later
    // than before.
    added.name_offset = uint32_t(old_size + kColorSetEntryBytes);
    std::memcpy(bytes + entries_end, &added, kColorSetEntryBytes);
    std::memcpy(bytes + added.name_offset, name, length + 1);
    ++set.count;
    return true;
}

bool color_set_rename_entry(ColorSet& set, int32_t index, const char* name)
{
    ColorSetEntry entry;
    if (!color_set_entry(set, index, &entry))
        return false;
    // The new name is added at the end of the block and only the offset is switched. The old
    // name's bytes stay behind unused, so the other offsets need no change. As with appending,
    // `name` must lie outside the block.
    const std::size_t old_size = set_block_size(set);
    const std::size_t length = std::strlen(name);
    if (!resize_set_block(set.entries, old_size + length + 1))
        return false;
    std::memcpy(set_block_bytes(set) + old_size, name, length + 1);
    entry.name_offset = uint32_t(old_size);
    return color_set_put_entry(set, index, entry);
}

bool color_set_remove_entry(ColorSet& set, int32_t index)
{
    ColorSetEntry removed;
    if (!color_set_entry(set, index, &removed))
        return false;
    const std::size_t size = set_block_size(set);
    uint8_t* bytes = set_block_bytes(set);
    const std::size_t at = std::size_t(index) * kColorSetEntryBytes;
    // Closes the gap by moving the later entries and the whole names area down by one entry. The
    // removed entry's name is left in the block, no longer referred to.
    std::memmove(bytes + at, bytes + at + kColorSetEntryBytes, size - at - kColorSetEntryBytes);
    // Lowered before the loop, so that only the entries that remain are corrected.
    --set.count;
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry entry;
        std::memcpy(&entry, bytes + std::size_t(i) * kColorSetEntryBytes, kColorSetEntryBytes);
        entry.name_offset -= uint32_t(kColorSetEntryBytes);
        std::memcpy(bytes + std::size_t(i) * kColorSetEntryBytes, &entry, kColorSetEntryBytes);
    }
    // Shrinking cannot fail in a way that matters: the bytes past the new
    // end are no longer used either way.
    (void)resize_set_block(set.entries, size - kColorSetEntryBytes);
    return true;
}

void color_set_free(ColorSet& set)
{
    // Handle and count are cleared together, so later lookups fail cleanly instead of reaching the
    // freed block.
    OktDisposeHandle(set.entries);
    set.entries = nullptr;
    set.count = 0;
}

ColorSetParseResult parse_color_set_text(const char* text, std::size_t size)
{
    ColorSetParseResult result;
    // Uses the same line reader as read_color_set_file. On success the block in the result belongs
    // to the caller.
    if (!text_lines_set(text, size)) {
        result.error = ColorSetParseError::NoMemory;
        return result;
    }
    result = parse_loaded_set_lines();
    text_lines_free();
    return result;
}

bool read_color_set_file(const uint8_t* name, int16_t volume, int32_t folder_id)
{
    // Unsaved changes are asked about before anything is loaded; script playback skips the
    // question.
    if (!recording_state().playback_running && !ask_save_color_set())
        return false;
    uint8_t file_name[256] = {};
    int16_t loaded = kTextCannotOpen;
    // A given name is loaded directly; a null name lets the user choose through the prompt.
    if (name) {
        copy_set_counted(file_name, name);
        loaded = load_named_set(file_name, &volume, &folder_id);
    } else {
        uint8_t prompt[256];
        OktGetIndString(prompt, kGeneralMessagesList, kSetOpenPrompt);
        loaded = load_text_file(file_name, &volume, &folder_id, prompt);
        // Only this branch needs the alert, as load_named_set has already shown it for a named
        // file.
        if (loaded == kTextCannotOpen) {
            set_alert_param(1, file_name);
            (void)alert_message(kSetCannotLoadMessage);
        }
    }
    if (loaded == kTextNoMemory)
        (void)alert_message(kSetNoMemoryMessage);
    // Any result other than loaded ends here with the open set untouched; the reader's text is
    // freed on this way out too.
    if (loaded != kTextLoaded) {
        text_lines_free();
        return false;
    }
    ColorSetParseResult parsed = parse_loaded_set_lines();
    // The parser has copied the names into its own block, so the text is no longer needed, whether
    // it succeeded or not.
    text_lines_free();
    if (parsed.error != ColorSetParseError::None) {
        report_set_parse_failure(parsed, file_name);
        return false;
    }
    // Everything is checked before the open set is touched, so a refused
    // file leaves the set as it was.
    ColorSet& set = color_set();
    // The old block is released first, then the set takes over the parsed one.
    color_set_free(set);
    set.entries = parsed.entries;
    set.count = parsed.count;
    set.set_geometry(parsed.geometry);
    set.locked = 0;
    set.changed = 0;
    set.sort_type = kColorSetSortSaved;
    copy_set_counted(set.name, file_name);
    // The set holds its name in the Mac encoding; save_color_set_dialog converts it back for the
    // file dialog.
    OktWinToMacText(set.name);
    rebuild_color_set_list();
    send_set_states(set, true);
    update_color_set_lock_enabling();
    reset_color_set_scroll();
    redraw_state_objects(kStateColorSetList, true);
    return true;
}

std::string color_set_file_text(const ColorSet& set)
{
    std::string text;
    char line[kSetLineBytes + 160];
    // Same order as kSetKeywords, as the loop pairs the two by position.
    const int16_t header[] = {set.rows, set.cols, set.width, set.height, set.text_height, set.spacing};
    for (std::size_t k = 0; k < std::size(header); ++k) {
        std::snprintf(line, sizeof line, "%s %d\n", kSetKeywords[k], header[k]);
        text += line;
    }
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry e;
        if (!color_set_entry(set, i, &e))
            break;
        // Blanks after commas are fine for the parser, and the last one separates the name.
        // Amounts keep two decimals: 16384 is written as 0.25 and reads back exactly, while 21845
        // is written as 0.33 and reads back as 21627.
        std::snprintf(line, sizeof line, "R: %03d, G:%03d, B:%03d HV:%1.2f, SV:%1.2f, VV:%1.2f ",
                      int(e.rgb >> 16 & 0xFF), int(e.rgb >> 8 & 0xFF), int(e.rgb & 0xFF),
                      e.hue_variability / 65536.0, e.saturation_variability / 65536.0,
                      e.value_variability / 65536.0);
        text += line;
        // A line end inside a name would split the swatch into two lines.
        for (const char* c = color_set_entry_name(set, i); *c; ++c)
            text += (*c == '\r' || *c == '\n') ? ' ' : *c;
        text += '\n';
    }
    return text;
}

bool write_color_set_file(const ColorSet& set, const uint8_t* name, int16_t volume, int32_t folder_id)
{
    char path[4096];
    // Without a full path nothing is written.
    if (OktGetFullPath(volume, folder_id, name, path, sizeof path) != kOktNoErr)
        return false;
    return write_text_file_replacing(path, color_set_file_text(set));
}

bool write_text_file_replacing(const char* path, const std::string& text)
{
    // The temporary name is short, so that the longest name the system
    // allows can still be written.
    const std::string target = path;
    const std::size_t slash = target.rfind('/');
    // The temporary file goes into the target's own folder, so the rename stays within one file
    // system: "/a/b.txt" gives "/a/.colorset-XXXXXX". mkstemp then replaces the X characters in
    // place.
    std::string temporary = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".colorset-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; the file replaced keeps its rights,
    // a new one gets those of an ordinary file.
    struct stat old_file;
    (void)fchmod(fd, stat(path, &old_file) == 0 ? (old_file.st_mode & 07777) : 0644);
    FILE* stream = fdopen(fd, "w");
    if (!stream) {
        // A failed fdopen has not taken over the descriptor, so it is closed here; later on fclose
        // does that.
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // The three steps are separate statements so that the stream is closed even when writing or
    // flushing failed.
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The data is forced to disk before the rename, so the final name does not come to stand for
    // text that is still unwritten.
    const bool flushed = std::fflush(stream) == 0 && fsync(fd) == 0;
    const bool closed = std::fclose(stream) == 0;
    // The rename comes last: until it succeeds the old file is intact, and on failure only the
    // temporary one is removed.
    if (!written || !flushed || !closed || std::rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool save_color_set_dialog()
{
    ColorSet& set = color_set();
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, kSetSavePrompt);
    uint8_t default_name[256];
    // The conversion works in place, so it is done on a copy and the name of the set stays as it
    // is.
    copy_set_counted(default_name, set.name);
    OktMacToWinText(default_name);
    OktFileSpec spec;
    uint32_t type = 0;
    if (!put_file_dialog(&spec, &type, prompt, default_name, nullptr, nullptr, kSetFileType, nullptr,
                         nullptr))
        return false;
    if (!write_color_set_file(set, spec.name, spec.volume, spec.parID)) {
        set_alert_param(1, spec.name);
        (void)alert_message(kSetCannotCreateMessage);
        return false;
    }
    // The file's order is the saved order from now on, for sorting by it.
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry e;
        if (color_set_entry(set, i, &e)) {
            e.saved_index = i;
            (void)color_set_put_entry(set, i, e);
        }
    }
    // Reached only after a successful write, so a failed save leaves the set marked as changed.
    set.changed = 0;
    set.sort_type = kColorSetSortSaved;
    copy_set_counted(set.name, spec.name);
    OktWinToMacText(set.name);
    send_set_states(set, false);
    redraw_state_objects(kStateColorSetList, true);
    return true;
}

bool ask_save_color_set()
{
    ColorSet& set = color_set();
    // True means the caller may go on and replace the set; without changes nothing is asked.
    if (!set.changed)
        return true;
    // With the alerts silenced nobody can answer: the question beeps and
    // counts as Cancel, so no change is thrown away unasked.
    if (alerts_silent()) {
        OktSysBeep(1);
        return false;
    }
    OktParamText(set.name, nullptr, nullptr, nullptr);
    switch (stop_alert(kSetSaveAlert)) {
    case 1:
        // The dialog's own result is passed on, so cancelling it or failing to write also stops
        // the caller.
        return save_color_set_dialog();
    case 3:
        // The changes are given up: clearing the mark keeps the question from coming again, while
        // the entries themselves stay until they are replaced.
        set.changed = 0;
        return true;
    default:
        return false;
    }
}

void bind_color_set_file_commands()
{
    // Ties the two command names to the wrappers above, which fit the CommandCall signature.
    bind_command_routine("save_color_set_dialog", save_set_command);
    bind_command_routine("convert_old_color_sets", convert_old_sets_command);
}
