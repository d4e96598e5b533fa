// shell/key_commands_table.cpp: the single-key commands.
#include <cstdio>

#include "brush/brush_tool.h"
#include "brush/media_options.h"
#include "palettes/palette_compiler.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/alerts.h"
#include "shell/delete_command.h"
#include "shell/front_view_state.h"
#include "shell/function_keys.h"
#include "shell/key_commands.h"
#include "shell/key_commands_internal.h"
#include "shell/loop_services.h"
#include "shell/palette_visibility.h"
#include "shell/toolbox.h"

namespace {

constexpr int16_t kMemoryAlert = 109;
// The framework option bits the developer keys switch (first option word).
constexpr uint32_t kOptionBit4 = 0x10, kOptionBit8 = 0x100;
// The seconds the _ key records as a "delay".
constexpr int16_t kRecordedDelaySeconds = 5;

// Function keys by key code, F1 first.
constexpr uint8_t kFunctionKeyCodes[12] = {kOktKeyF1, kOktKeyF2,  kOktKeyF3,  kOktKeyF4,
                                           kOktKeyF5, kOktKeyF6,  kOktKeyF7,  kOktKeyF8,
                                           kOktKeyF9, kOktKeyF10, kOktKeyF11, kOktKeyF12};

// The letters that only pick a tool; `bc` marks those a brush-creator canvas ignores.
struct ToolLetter {
    uint8_t letter;
    int16_t tool;
    bool bc;
};
// Matching is case-sensitive, so Q needs a row of its own beside q. Letters that need more than
// set_tool, or that change meaning with developer_keys, have cases in letter_command instead. A
// letter added here that already has a case there would never reach this table outside a
// brush-creator canvas.
constexpr ToolLetter kToolLetters[] = {
    {'.', 24, true},  {'a', 16, true}, {'c', 7, true},  {'d', 19, true}, {'e', 23, true}, {'f', 2, true},
    {'g', 22, false}, {'h', 14, true}, {'i', 11, true}, {'j', 12, true}, {'k', 20, true}, {'l', 5, false},
    {'m', 21, false}, {'o', 4, false}, {'p', 9, true},  {'q', 10, true}, {'Q', 10, true}, {'r', 3, false},
    {'x', 17, true},  {'y', 18, true}, {'z', 15, true},
};

// Returns a pointer into the constant table, or null when the character is no plain tool letter;
// callers must test it.
const ToolLetter* tool_letter(uint8_t character)
{
    for (const ToolLetter& row : kToolLetters)
        if (row.letter == character)
            return &row;
    return nullptr;
}

void set_option_bit(uint32_t bit, bool on)
{
    // The first argument picks the bit and the second gives its new value: switching kOptionBit8
    // on passes 0x100 and 0x100, switching it off passes 0x100 and 0.
    OktSetOptionBits(bit, on ? bit : 0, 0, 0);
}

// Alert 109: the tile store's state and the free memory.
void show_memory_alert()
{
    int32_t locked = 0, idle = 0;
    for (int32_t i = 0; i < g_tile_cache.slot_count; ++i) {
        const TileSlot& slot = g_tile_cache.slots[i];
        // Slots without committed memory are skipped, so their flags do not count. The two flags
        // below are tested separately, and a slot may add to both, to one or to neither.
        if (slot.committed == 0)
            continue;
        locked += (slot.flags & SLOT_LOCKED) != 0 ? 1 : 0;
        idle += (slot.flags & SLOT_FREE) != 0 ? 1 : 0;
    }
    const int32_t values[4] = {g_tile_cache.committed, locked, idle, OktFreeMem() / 1024};
    uint8_t texts[4][16] = {};
    // Builds counted strings: byte 0 takes the length snprintf returns and the digits follow, so
    // 2048 becomes 4, '2', '0', '4', '8'. The longest 32-bit value has 11 characters, which fits
    // the 15 bytes with its terminator.
    for (int k = 0; k < 4; ++k)
        texts[k][0] = uint8_t(std::snprintf(reinterpret_cast<char*>(texts[k] + 1), 15, "%d", values[k]));
    OktParamText(texts[0], texts[1], texts[2], texts[3]);
    (void)note_alert(kMemoryAlert);
}

// Letters with a meaning of their own; false for the others.
bool letter_command(DocumentRecord* document, uint8_t character, bool brush_creator)
{
    const bool dev = developer_keys != 0;
    // These letters come before the brush-creator test, so they work the same on such a canvas.
    // Moving one below that test would silence it there.
    switch (character) {
    case 'b':
    case 'v':
        set_tool(kToolBrush);
        // Both letters pick the brush and differ in the draw style, 1 for b and 0 for v; v also
        // takes away a stroke marker left on the canvas.
        set_brush_draw_style(character == 'b' ? 1 : 0);
        if (character == 'v')
            erase_stroke_marker();
        return true;
    case 'u':
        toggle_use_clone_color();
        return true;
    case '_':
        record_delay(kRecordedDelaySeconds);
        return true;
    default:
        break;
    }
    // A brush-creator canvas takes only the tools it can use; the other letters do nothing there.
    if (brush_creator) {
        // With the table above, g picks tool 22 here while h does nothing. The answer is true
        // either way, so no letter goes on to the commands below.
        const ToolLetter* row = tool_letter(character);
        if (row != nullptr && !row->bc)
            set_tool(row->tool);
        return true;
    }
    switch (character) {
    case 'C':
        // The renderer has no debug view to switch.
        if (dev)
            report_not_available("The rendering debug view");
        return true;
    case 'I':
        // Escape flips developer_keys in single_key_command, and the same letter then runs a
        // different command.
        if (dev) {
            convert_icons_document();
        } else {
            show_memory_alert();
        }
        return true;
    case 'J':
        run_key_routine("join_endpoints", "Join Endpoints");
        return true;
    case 'K':
        if (dev) {
            run_key_routine("convert_old_color_sets", "Converting old color sets");
        } else {
            run_key_routine("correct_colors", "Correct Colors");
        }
        return true;
    case 'n':
        run_key_routine("apply_kromble_to_layer", "Apply to the layer", 0, document);
        return true;
    case 'N':
        run_key_routine("apply_kromble_to_movie", "Apply to the movie", 0, document);
        return true;
    case 's':
    case 'w':
        // In developer mode the small letter clears an option bit and its capital sets it: s and S
        // work on 0x100, w and W on 0x10. Otherwise the small letters pick tools.
        if (dev) {
            set_option_bit(character == 's' ? kOptionBit8 : kOptionBit4, false);
        } else {
            set_tool(character == 's' ? kSelectionTool : 6);
        }
        return true;
    case 'S':
    case 'W':
        // Without developer keys the capitals are still consumed, but have no effect.
        if (dev)
            set_option_bit(character == 'S' ? kOptionBit8 : kOptionBit4, true);
        return true;
    case 't':
        // The font menu is asked for before the text tool becomes current.
        build_font_menu();
        set_tool(kTextTool);
        return true;
    case 'X':
        run_key_routine("color_palette_command", "Color palette");
        return true;
    default:
        break;
    }
    // The plain tool letters come last, after each letter with a case of its own has returned.
    if (const ToolLetter* row = tool_letter(character)) {
        set_tool(row->tool);
        return true;
    }
    return false;
}

void function_key(const OktEventRecord& event)
{
    // The key code sits in bits 8 to 15 of the message, above the character in the low byte. The
    // table index plus one is the function key's number, so a match at index 4 runs F5.
    const uint8_t code = uint8_t((event.message >> 8) & 0xFF);
    for (int16_t n = 0; n < 12; ++n)
        if (kFunctionKeyCodes[n] == code)
            run_function_key(int16_t(n + 1), (event.modifiers & kOktShiftKey) != 0);
}

// Home, End, Page Up and Page Down: shape points, else movie frames.
void point_or_frame_key(DocumentRecord* document, uint8_t character, uint16_t modifiers)
{
    struct Row {
        uint8_t character;
        const char* point_routine;
        const char* frame_routine;
    };
    static constexpr Row kRows[] = {
        {kOktCharHome, "select_first_shape_point", "first_movie_frame"},
        {kOktCharEnd, "select_last_shape_point", "last_movie_frame"},
        {kOktCharPageUp, "select_previous_shape_point", "step_movie_frame"},
        {kOktCharPageDown, "select_next_shape_point", "movie_key"},
    };
    for (const Row& row : kRows) {
        if (row.character != character)
            continue;
        // Shape points win over movie frames. The point routines run with value 0 and no document,
        // the frame routines with value 1 and the document. A document without a frame stack
        // ignores these keys when no point selection is active.
        if (shape_point_selection_active(modifiers)) {
            run_key_routine(row.point_routine, "Shape points");
        } else if (document->frame_stack != nullptr) {
            run_key_routine(row.frame_routine, "Movies", 1, document);
        }
    }
}

void floater_attributes(DocumentRecord* document)
{
    const FloaterRecord* floater = document->current_floater;
    if (floater == nullptr)
        return;
    // The floater's type decides which dialog opens. Types without a case, kFloaterText among
    // them, do nothing.
    switch (floater->type) {
    case kFloaterImage:
    case kFloaterGroup:
    case kFloaterWaterColor:
        run_key_routine("floater_attributes_dialog", "Layer Attributes", 0, document);
        return;
    case kFloaterLiquidInk:
        run_key_routine("liquid_ink_options_dialog", "Liquid ink layer options", 0, document);
        return;
    case kFloaterShape:
        run_key_routine("shape_attributes_dialog", "Shape Attributes", 0, document);
        return;
    case kFloaterPlugin:
        run_key_routine("send_floater_options", "Plug-in layer options", 0, document);
        return;
    default:
        return;
    }
}

void delete_key(DocumentRecord* document, uint16_t modifiers)
{
    const FloaterRecord* floater = document->current_floater;
    // The order of the tests decides what Delete removes: active shape points first, then the path
    // under a shape tool, then the path selection, and last the document's selection or floater.
    // Each earlier case returns, so one key press never deletes two kinds of thing.
    if (shape_point_selection_active(modifiers)) {
        run_key_routine("delete_control_points", "Deleting points", 1);
        return;
    }
    if ((current_tool == kShapeSelectTool || current_tool == kShapeEditTool) && floater != nullptr &&
        (floater->type == kFloaterText || floater->type == kFloaterShape)) {
        // The end point of a path is tried first; the selected control points are deleted only
        // when that answers false.
        if (!delete_path_end_point())
            run_key_routine("delete_control_points", "Deleting points", 1);
        return;
    }
    if (current_tool == kSelectionTool) {
        run_key_routine("clear_path_selection", "Clearing the path selection");
        return;
    }
    if (document->has_selection != 0 || floater != nullptr) {
        (void)edit_delete(document, false, false);
        // Only this last branch records the deletion; the branches above return before it.
        record_delete(false);
    }
}

} // namespace

void single_key_command(DocumentRecord* document, const OktEventRecord& event)
{
    // The low byte of the message is the character. With no document, brush_creator is false, so
    // the letters keep their ordinary meaning.
    const uint8_t character = uint8_t(event.message & 0xFF);
    const bool brush_creator = document != nullptr && document->brush_creator_canvas != 0;
    switch (character) {
    case kOktCharHome:
    case kOktCharEnd:
    case kOktCharPageUp:
    case kOktCharPageDown:
        if (document != nullptr)
            point_or_frame_key(document, character, event.modifiers);
        return;
    case kOktCharTab:
        toggle_hide_palettes();
        return;
    case kOktCharEnter:
    case kOktCharReturn:
        if (document == nullptr)
            return;
        // With the brush current and its marker showing, Enter finishes the marker instead of
        // opening the floater's attributes. The routine takes a pointer to a changeable event, so
        // it gets a copy and the caller's event stays as it was.
        if (current_tool == kToolBrush && stroke_marker_shown()) {
            OktEventRecord release = event;
            brush_tool_release_marker(&release);
        } else {
            floater_attributes(document);
        }
        return;
    case kOktCharBackspace:
    case kOktCharDelete:
        if (document != nullptr)
            delete_key(document, event.modifiers);
        return;
    case kOktCharFunctionKey:
        function_key(event);
        return;
    case kOktCharEscape:
        // The switch stays until Escape is pressed again or other code changes it; letter_command
        // reads it afresh for each letter.
        developer_keys = developer_keys == 0 ? 1 : 0;
        return;
    case kOktCharLeft:
    case kOktCharRight:
    case kOktCharUp:
    case kOktCharDown:
        if (document != nullptr)
            nudge_key(document, character, event);
        return;
    case '[':
    case ']':
        brush_size_key(character == '[' ? -1 : 1);
        return;
    default:
        break;
    }
    // '7' becomes 7. '0' is passed on as 0, which opacity_key takes as full opacity.
    if (character >= '0' && character <= '9') {
        opacity_key(uint8_t(character - '0'));
        return;
    }
    (void)letter_command(document, character, brush_creator);
}
