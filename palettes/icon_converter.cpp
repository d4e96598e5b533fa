#include <cstring>

#include "palettes/palette_compiler.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/text_scan.h"

namespace {

// A record's note (its link text) as C text; empty without one.
void note_text(const FloaterRecord* record, char (&out)[257])
{
    out[0] = 0;
    const uint8_t* note = record->link_text;
    if (note == nullptr)
        return;
    // The first byte is the length, at most 255, so text and terminator fit in 257 bytes.
    std::memcpy(out, note + 1, note[0]);
    out[note[0]] = 0;
}

// Whether the text begins, after blanks, with the identifier `keyword`
// (exactly: a longer one does not count); the cursor then follows it.
bool starts_with_keyword(const char** cursor, const char* keyword)
{
    char identifier[kScanIdentifierMax + 1];
    scan_skip_blanks(cursor);
    return scan_identifier(cursor, identifier, sizeof identifier, false) &&
           std::strcmp(identifier, keyword) == 0;
}

// The number of a note "keyword n", or false.
bool keyword_number(const FloaterRecord* record, const char* keyword, int16_t* number)
{
    char text[257];
    note_text(record, text);
    const char* cursor = text;
    if (!starts_with_keyword(&cursor, keyword))
        return false;
    scan_skip_blanks(&cursor);
    return scan_short(&cursor, number);
}

// Visits the children in order until one visit returns false. The list is circular and its head is
// not a record, so reaching the head again ends the walk. The next link is read after the visit,
// so a visit must not unlink or free its node.
template <class Visit> bool each_child(const CircularList& children, Visit&& visit)
{
    for (const CircularList* node = children.next; node != nullptr && node != &children; node = node->next)
        if (!visit(static_cast<FloaterRecord*>(const_cast<CircularList*>(node))))
            return false;
    return true;
}

// Alerts and returns false, so a caller can stop the walk in one statement.
bool fail(const char* message)
{
    (void)alert_text(message);
    return false;
}

bool convert_icon(FloaterRecord* layer)
{
    int16_t number = 0;
    if (!keyword_number(layer, "I", &number))
        return fail("syntax: I #");
    // A layer that gives no pixels is skipped without stopping the walk; otherwise the handle
    // belongs to this function, which disposes of it after writing.
    PixelMapHandle pixels = layer_to_pixmap(layer);
    if (pixels == nullptr)
        return true;
    (void)write_picture_resource(kIconResType, pixels, number, layer->name);
    OktDisposeHandle(pixels);
    return true;
}

bool convert_icon_list(FloaterRecord* group)
{
    if (group->type != kFloaterGroup)
        return fail("unrecognized non-group at top level of icons file");
    // The group's number must be present and readable, but only the layers' own numbers reach the
    // resources.
    int16_t number = 0;
    if (!keyword_number(group, "IL", &number))
        return fail("syntax: IL #");
    return each_child(group->floaters, convert_icon);
}

} // namespace

void convert_icons_document()
{
    DocumentRecord* document = front_document();
    char text[257] = {};
    if (document != nullptr)
        note_text(document, text);
    const char* cursor = text;
    if (document == nullptr || list_is_empty(&document->floaters) || !starts_with_keyword(&cursor, "ICONS")) {
        (void)fail("icons expected in icons file background note text");
        return;
    }
    (void)each_child(document->floaters, convert_icon_list);
    for (const PaletteRecord* palette : g_palette_window_table)
        if (palette != nullptr)
            invalidate_palette_window(palette);
}
