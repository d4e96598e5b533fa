// media/nozzle.cpp: the nozzle description, the current hose nozzle and
// loading a nozzle from a file.
#include "media/nozzle.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "fileio/document_commands.h"
#include "fileio/file_routing.h"
#include "layers/floater_lifecycle.h"
#include "materials/nozzle_library.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/front_view_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/file_dialogs.h"

// Turns an opened picture into the one nozzle held in hose_nozzle, by reading the description in
// its note text. Both load routes keep the same order: nozzle_forget_current drops the old
// picture, a picture is opened, parse_nozzle_description checks the text and fills in the
// geometry, and nozzle_install takes over the picture, allocates the row buffers, publishes the
// name and records the load. The order matters because parsing writes straight into hose_nozzle
// and installing reads the cell width from there. A picture that fails before it is installed is
// released by the route that opened it.
HoseNozzle hose_nozzle;

namespace {

// The longest word the description reader takes.
constexpr int kNozzleWordMax = 62;

// Reads the words, numbers and marks of a description.
class DescriptionReader {
  public:
    DescriptionReader(const uint8_t* text, int length) : text_(text), end_(length) {}

    // The next word, exactly `word` (upper case) once upper-cased.
    bool word(const char* word)
    {
        skip_blanks();
        char read[kNozzleWordMax + 1];
        int n = 0;
        while (at_ < end_ && std::isalnum(text_[at_])) {
            // Keeps the last place in the buffer for the terminator; a longer run of letters and
            // digits fails instead of being cut short.
            if (n == kNozzleWordMax)
                return false;
            read[n++] = char(std::toupper(text_[at_++]));
        }
        read[n] = 0;
        return n > 0 && std::strcmp(read, word) == 0;
    }
    // The next word when it is `word`; otherwise nothing is read.
    bool optional_word(const char* word)
    {
        const int mark = at_;
        if (this->word(word))
            return true;
        at_ = mark;
        return false;
    }
    // A signed decimal 16-bit number.
    bool number(int16_t* out)
    {
        skip_blanks();
        bool negative = false;
        if (at_ < end_ && (text_[at_] == '-' || text_[at_] == '+'))
            negative = text_[at_++] == '-';
        int32_t value = 0;
        int digits = 0;
        while (at_ < end_ && std::isdigit(text_[at_])) {
            value = value * 10 + (text_[at_++] - '0');
            // Checked after every digit, so the value never overflows: the largest step is 32768 *
            // 10 + 9. 32768 itself must pass here because "-32768" is valid; without the minus
            // sign the check after the loop refuses it.
            if (value > 32768)
                return false;
            ++digits;
        }
        if (negative)
            value = -value;
        if (digits == 0 || value > 32767)
            return false;
        *out = int16_t(value);
        return true;
    }
    bool mark(char c)
    {
        skip_blanks();
        if (at_ >= end_ || text_[at_] != uint8_t(c))
            return false;
        ++at_;
        return true;
    }
    bool only_blanks_left()
    {
        skip_blanks();
        return at_ == end_;
    }

  private:
    void skip_blanks()
    {
        while (at_ < end_ &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }

    const uint8_t* text_;
    int end_;
    int at_ = 0;
};

void nozzle_free_buffers()
{
    // Swapping with an empty temporary gives the memory back, which clear() would not do. The zero
    // width then makes the next nozzle_grow_row_buffers allocate again.
    std::vector<uint32_t>().swap(hose_nozzle.item_row);
    std::vector<uint32_t>().swap(hose_nozzle.target_row);
    std::vector<uint32_t>().swap(hose_nozzle.saved_row);
    hose_nozzle.buffer_width = 0;
}

void nozzle_publish_name(const uint8_t* counted)
{
    static const uint8_t kEmpty[1] = {0};
    set_state_text(kNozzleStateId, counted != nullptr ? counted : kEmpty, true);
}

DocumentRecord* nozzle_open_named(const uint8_t* counted_name)
{
    int16_t volume = 0;
    int32_t folder = 0;
    get_file_dialog_folder(&volume, &folder);
    // The name is checked before it is joined to the dialog's folder, so it cannot lead out of
    // that folder. Without a folder the caller falls back to asking.
    if ((volume == 0 && folder == 0) || !nozzle_file_name_is_plain(counted_name))
        return nullptr;
    OktFileSpec spec;
    spec.volume = volume;
    spec.parID = folder;
    std::memcpy(spec.name, counted_name, size_t(counted_name[0]) + 1);
    DocumentRecord* picture = open_document_file(&spec, false, true, false, false, true, false);
    // The marker stands for a choice without an opened document, so it must not reach callers, who
    // would read its note or release it.
    return picture == chosen_only_marker() ? nullptr : picture;
}

DocumentRecord* nozzle_open_asked()
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, kNozzleOpenPromptString);
    const uint32_t types[1] = {OktFourCC("RIFF")};
    OktFileSpec spec;
    uint32_t type = 0;
    if (!get_file_dialog(&spec, &type, prompt, 1, types, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    DocumentRecord* picture = open_document_file(&spec, false, true, false, false, true, false);
    return picture == chosen_only_marker() ? nullptr : picture;
}

} // namespace

// Works on a local description and writes `out` only on success. For example "image hose 4 by 3
// items (height 32, width 48)" gives 2 ranks, counts 4, 3 and 1, height 32 and width 48.
bool scan_nozzle_description(const uint8_t* text, int length, NozzleDescription* out)
{
    if (text == nullptr || length < 0)
        return false;
    DescriptionReader in(text, length);
    NozzleDescription d;
    if (!in.word("IMAGE") || !in.word("HOSE") || !in.number(&d.counts[0]))
        return false;
    d.ranks = 1;
    // Stops after three ranks; a fourth "by" is then read where "items" must stand, and the text
    // is refused.
    while (d.ranks < kNozzleMaxRanks && in.optional_word("BY")) {
        if (!in.number(&d.counts[d.ranks]))
            return false;
        ++d.ranks;
    }
    if (!in.word("ITEMS") || !in.mark('(') || !in.word("HEIGHT") || !in.number(&d.cell_height) ||
        !in.mark(',') || !in.word("WIDTH") || !in.number(&d.cell_width) || !in.mark(')') ||
        !in.only_blanks_left())
        return false;
    // Unused ranks still hold their default of 1, so checking all three counts is harmless.
    for (int16_t count : d.counts)
        if (count < 1)
            return false;
    if (d.cell_height < 1 || d.cell_width < 1)
        return false;
    *out = d;
    return true;
}

std::string format_nozzle_description(const NozzleDescription& d)
{
    // Ample room: the longest form has 43 fixed characters and five numbers of at most 6
    // characters each.
    char text[128];
    switch (d.ranks) {
    case 2:
        std::snprintf(text, sizeof text, "image hose %d by %d items (height %d, width %d)", d.counts[0],
                      d.counts[1], d.cell_height, d.cell_width);
        break;
    case 3:
        std::snprintf(text, sizeof text, "image hose %d by %d by %d items (height %d, width %d)", d.counts[0],
                      d.counts[1], d.counts[2], d.cell_height, d.cell_width);
        break;
    default:
        std::snprintf(text, sizeof text, "image hose %d items (height %d, width %d)", d.counts[0],
                      d.cell_height, d.cell_width);
        break;
    }
    return text;
}

bool parse_nozzle_description(const uint8_t* counted_text, const FloaterRecord* picture)
{
    if (counted_text == nullptr || picture == nullptr)
        return false;
    NozzleDescription d;
    if (!scan_nozzle_description(counted_text + 1, counted_text[0], &d))
        return false;
    // The cell sides are above 0 (checked by the scan) before they divide.
    const int32_t columns = picture->width / d.cell_width;
    // Whole cells only; a strip left over at the right or bottom is ignored. A 200 x 100 picture
    // with cells 48 wide and 32 high has 4 columns and 3 rows, so 12 cells, just enough for "4 by
    // 3".
    const int32_t rows = picture->height / d.cell_height;
    if (columns <= 0 || rows <= 0)
        return false;
    // 64 bits, since three counts of up to 32767 can pass the 32-bit range. Unused counts are 1
    // and leave the product alone.
    const int64_t items = int64_t(d.counts[0]) * d.counts[1] * d.counts[2];
    if (int64_t(rows) * columns < items)
        return false;
    // Nothing in hose_nozzle changes before this point, so a refused text leaves the earlier
    // geometry as it was.
    hose_nozzle.ranks = d.ranks;
    for (int k = 0; k < 3; ++k)
        hose_nozzle.counts[k] = d.counts[k];
    hose_nozzle.cell_height = d.cell_height;
    hose_nozzle.cell_width = d.cell_width;
    hose_nozzle.columns = int16_t(columns);
    hose_nozzle.rows = int16_t(rows);
    return true;
}

int64_t nozzle_item_count()
{
    int64_t items = 1;
    for (int k = 0; k < hose_nozzle.ranks && k < 3; ++k)
        items *= hose_nozzle.counts[k];
    return items;
}

bool nozzle_file_name_is_plain(const uint8_t* counted)
{
    if (counted == nullptr || counted[0] == 0)
        return false;
    const int n = counted[0];
    for (int i = 1; i <= n; ++i)
        if (counted[i] == '/' || counted[i] == 0 || counted[i] == '\\')
            return false;
    // Only the exact names "." and ".." are refused here; a longer name that begins with a dot
    // passes.
    return !(n == 1 && counted[1] == '.') && !(n == 2 && counted[1] == '.' && counted[2] == '.');
}

bool nozzle_loaded()
{
    return hose_nozzle.picture != nullptr;
}

void current_nozzle_cell(int16_t* height, int16_t* width)
{
    const bool loaded = nozzle_loaded();
    *height = loaded ? hose_nozzle.cell_height : int16_t(0);
    *width = loaded ? hose_nozzle.cell_width : int16_t(0);
}

bool nozzle_grow_row_buffers(int32_t width)
{
    // The upper limit is what the 16-bit buffer_width can hold.
    if (width <= 0 || width > 0x7FFF)
        return false;
    if (width <= hose_nozzle.buffer_width)
        return true;
    try {
        const auto n = size_t(width);
        // All three are allocated before any is swapped in, so running out of memory leaves the
        // old buffers and their width intact. The new rows start zeroed; old pixels are not
        // carried over.
        std::vector<uint32_t> item(n), target(n), saved(n);
        hose_nozzle.item_row.swap(item);
        hose_nozzle.target_row.swap(target);
        hose_nozzle.saved_row.swap(saved);
    } catch (const std::bad_alloc&) {
        return false;
    }
    hose_nozzle.buffer_width = int16_t(width);
    return true;
}

bool nozzle_install(DocumentRecord* picture)
{
    if (picture == nullptr)
        return false;
    // Does not release a picture already held here, so callers run nozzle_forget_current first.
    // Setting it this early lets the failure path below release the new picture through the same
    // function, and record_load_nozzle takes the name from it.
    hose_nozzle.picture = picture;
    nozzle_free_buffers();
    if (!nozzle_grow_row_buffers(hose_nozzle.cell_width)) {
        nozzle_forget_current();
        nozzle_publish_name(nullptr);
        return false;
    }
    nozzle_publish_name(picture->file_name);
    record_load_nozzle();
    for (int16_t& counter : hose_nozzle.counters)
        counter = 0;
    return true;
}

void nozzle_forget_current()
{
    DocumentRecord* picture = hose_nozzle.picture;
    // Cleared before the release, so hose_nozzle does not point to a released picture. The cell
    // size and counts stay behind, which is why current_nozzle_cell asks nozzle_loaded first.
    hose_nozzle.picture = nullptr;
    if (picture != nullptr && static_cast<FloaterRecord*>(picture) != current_nozzle())
        picture_release(picture);
    nozzle_free_buffers();
}

bool load_nozzle_file(const uint8_t* counted_name)
{
    // The old nozzle goes before the new one is known to be good, so after a failed load no nozzle
    // is loaded.
    nozzle_forget_current();
    DocumentRecord* picture = counted_name != nullptr ? nozzle_open_named(counted_name) : nullptr;
    // A null name, or one that could not be opened, leads to the file dialog; the alert comes only
    // when that gives no picture either.
    if (picture == nullptr)
        picture = nozzle_open_asked();
    if (picture == nullptr) {
        (void)alert_message(kAlertNoNozzleFile);
        return false;
    }
    if (!parse_nozzle_description(picture->link_text, picture)) {
        picture_release(picture);
        (void)alert_message(kAlertNoNozzleDescription);
        return false;
    }
    return nozzle_install(picture);
}

void nozzle_define_from_front()
{
    nozzle_forget_current();
    DocumentRecord* picture = open_document_file(nullptr, false, false, false, false, false, false);
    if (picture == chosen_only_marker())
        picture = nullptr;
    if (picture == nullptr) {
        nozzle_publish_name(nullptr);
        return;
    }
    if (!parse_nozzle_description(picture->link_text, picture)) {
        NozzleDescription d;
        if (!nozzle_dialog(picture->width, picture->height, &d)) {
            picture_release(picture);
            return;
        }
        const std::string text = format_nozzle_description(d);
        // The text is parsed back from the picture's note rather than taken from the dialog's
        // values, because that parse fills in hose_nozzle and checks that the items fit.
        if (!set_floater_link_text(picture, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ||
            !parse_nozzle_description(picture->link_text, picture)) {
            picture_release(picture);
            return;
        }
        // Saved so that the next load parses the description.
        (void)write_document_file(picture, false, true);
    }
    (void)nozzle_install(picture);
}

void put_load_nozzle_token(Session* session)
{
    // No token is written without a nozzle or for a picture with an empty file name, as there
    // would be no name to load it by.
    if (hose_nozzle.picture == nullptr || hose_nozzle.picture->file_name[0] == 0)
        return;
    const uint8_t* name = hose_nozzle.picture->file_name;
    if (session == nullptr) {
        record_pstring_token(kLoadNozzleToken, name);
        return;
    }
    // Zero filled and larger than the longest counted string (256 bytes with its length byte), so
    // a stored size beyond the name's own bytes adds zeros.
    uint8_t padded[258] = {};
    std::memcpy(padded, name, size_t(name[0]) + 1);
    const auto size = int32_t(counted_string_stored_size(name[0]));
    const ScriptToken header{kLoadNozzleToken, 0, kScriptTokenHeaderSize + size};
    // The name follows only when its header was stored, so a session never gets name bytes without
    // a header.
    if (session_put_bytes(session, &header, sizeof header, kItemHeader))
        (void)session_put_bytes(session, padded, size, kItemBytes);
}

void record_load_nozzle()
{
    put_load_nozzle_token(nullptr);
}
