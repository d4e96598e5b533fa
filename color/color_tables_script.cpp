// The script command "correct_colors" (token 220): the four tables, raw.
#include <cstring>

#include "color/color_tables.h"
#include "color/color_tables_curves.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "toolkit/text_scan.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int32_t kTablesPayload = kCorrectColorsTokenLength - 8;

bool correct_colors_put_token(Session* session, const ColorCorrectionTables& tables)
{
    ScriptTokenSink sink(session);
    return sink.header(kCorrectColorsToken, 0, kCorrectColorsTokenLength) &&
           sink.put(&tables, int32_t(sizeof tables), kItemBytes);
}

// The payload of a token of exactly 1,032 bytes; any other is skipped and refused.
bool correct_colors_read_token(Session* session, const ScriptToken& header, ColorCorrectionTables* tables)
{
    if (header.length != kCorrectColorsTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kTablesPayload> payload;
    return payload.read(session, header) && payload.reader.item(kItemBytes, tables, sizeof *tables) &&
           payload.whole();
}

// One table from "hex_data" lines: pairs with optional blanks between them;
// the table ends at the end of a line that brought it to 256 bytes. A bad
// pair, or a byte past the 256th on that line, is error 22.
bool correct_colors_parse_table(uint8_t* table)
{
    size_t filled = 0;
    while (filled < kColorTableEntries) {
        char line[256];
        const char* p = nullptr;
        if (!script_read_named_line(&p, line, "hex_data"))
            return false;
        while (scan_skip_blanks(&p) != '\0' && *p != '\r' && *p != '\n') {
            if (filled == kColorTableEntries || !scan_hex_byte(&p, &table[filled])) {
                script_parse_fail(kParseBadData);
                return false;
            }
            ++filled;
        }
    }
    return true;
}

bool correct_colors_parse(Session* session, const char** cursor)
{
    if (!script_parse_end_of_line(cursor))
        return false;
    ColorCorrectionTables tables{};
    for (uint8_t* table : {tables.red, tables.green, tables.blue, tables.alpha})
        if (!correct_colors_parse_table(table))
            return false;
    return correct_colors_put_token(session, tables);
}

bool correct_colors_execute(const ColorCorrectionTables& tables)
{
    ColorCorrectionTables* current = color_correction_tables();
    if (current == nullptr)
        return false;
    std::memcpy(current, &tables, sizeof tables);
    // Another curve is in the tables: the view must not skip them.
    clear_color_tables_identity();
    const bool applied = apply_color_tables(kCorrectColorsUndoLabel);
    if (applied)
        record_correct_colors();
    // Back to the identity on every way out, so no preview stays behind.
    identity_color_tables();
    if (!applied) {
        user_cancelled = 0;
        return false;
    }
    if (DocumentRecord* document = g_front_document)
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    return true;
}

} // namespace

void record_correct_colors()
{
    if (const ColorCorrectionTables* tables = color_correction_tables())
        (void)correct_colors_put_token(nullptr, *tables);
}

uint8_t correct_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                               ScriptContext context, int16_t)
{
    ColorCorrectionTables tables{};
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("correct_colors", correct_colors_command);
        register_script_token(kCorrectColorsToken, correct_colors_command, kCorrectColorsTokenFlags);
        return 1;
    case kScriptOpParseText:
        return correct_colors_parse(session, context.text);
    case kScriptOpPrintText:
        if (!correct_colors_read_token(session, *header, &tables))
            return 0;
        return print_text(correct_colors_text(tables).c_str());
    case kScriptOpExecute:
        if (!correct_colors_read_token(session, *header, &tables))
            return 0;
        return correct_colors_execute(tables) ? 1 : 0;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}
