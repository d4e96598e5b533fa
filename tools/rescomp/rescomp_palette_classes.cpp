/*
 * Describes, as constant tables, where each field of a palette object's payload and of the records
 * around it lies, how it is stored and what it starts as when a source leaves it out. Small makers
 * build the fields, one table lists them for each class that has a payload, and kClasses ties
 * table, source name, type code and size together. The two lookups and the four record layouts at
 * the end hand these tables out. Offsets and sizes are written by hand: compile-time checks
 * compare them for class payloads and the object header, while the other three records have gaps
 * and fall outside those checks.
 */
#include "tools/rescomp/rescomp_palette_classes.h"

#include <array>

namespace {

// Field makers: the slot's width follows from the slot.
constexpr LayoutField byte(const char* name, uint16_t at, int32_t initial = 0)
{
    // The 0 is the size, which only the text and raw makers fill in; the last value is the initial
    // one.
    return {name, at, Slot::Byte, 0, initial};
}
constexpr LayoutField word(const char* name, uint16_t at, int32_t initial = 0)
{
    return {name, at, Slot::Word, 0, initial};
}
constexpr LayoutField long32(const char* name, uint16_t at, int32_t initial = 0)
{
    return {name, at, Slot::Long, 0, initial};
}
constexpr LayoutField rect(const char* name, uint16_t at)
{
    // No initial value can be given here, so a rectangle's size and start come from LayoutField's
    // own defaults.
    return {name, at, Slot::Rect};
}
// Takes two bytes like a word, but keeps its own slot kind and fixes the initial value at -1,
// because 0 would be a usable id.
constexpr LayoutField picture(const char* name, uint16_t at)
{
    return {name, at, Slot::Picture, 0, -1};
}
// A counted text of 63 characters (64 bytes) unless said.
constexpr LayoutField text(const char* name, uint16_t at, uint16_t size = 64)
{
    return {name, at, Slot::Text, size};
}
// The size has no default because nothing else tells it; the palette header and the state record
// use this for runs of six bytes.
constexpr LayoutField raw(const char* name, uint16_t at, uint16_t size)
{
    return {name, at, Slot::Raw, size};
}

// The payloads, named as the object classes name their fields. Fields the
// classes only keep are named by their offset. Initial values are those the
// palettes have when the field is left out: the compiler's defaults where the
// classes give them, -1 for picture ids (none), else 0.
constexpr LayoutField kMasked24Bit[] = {
    picture("picture_a", 0), picture("picture_b", 2),    rect("overlay_rect", 4), picture("picture_c", 12),
    word("word_14", 14, -1), byte("draw_procedure", 16), byte("disabled", 17),    text("text_18", 18),
    text("text_82", 82),     text("state_name", 146),    text("text_210", 210),
};
constexpr LayoutField kRectRbIcon[] = {
    picture("picture", 0), byte("reserved", 2),    byte("selected", 3),  byte("disabled", 4),
    byte("pressed", 5),    word("index", 6),       word("word_8", 8, 0), word("word_10", 10, -1),
    text("text", 12),      text("state_name", 76),
};
// Repeats kRectRbIcon field for field and adds a second picture at 140, hence 142 bytes. A change
// to the shared part has to be made in both tables.
constexpr LayoutField kRectRbIconX[] = {
    picture("picture", 0), byte("reserved", 2),    byte("selected", 3),       byte("disabled", 4),
    byte("pressed", 5),    word("index", 6),       word("word_8", 8, 0),      word("word_10", 10, -1),
    text("text", 12),      text("state_name", 76), picture("picture_2", 140),
};
// Written out in full because no maker covers the Mask slot; as with pictures, -1 is the initial
// id.
constexpr LayoutField kShapedShadow[] = {{"mask", 0, Slot::Mask, 0, -1}};
constexpr LayoutField kButton2State[] = {
    picture("picture_a", 0), picture("picture_b", 2),  picture("picture_c", 4), picture("picture_d", 6),
    picture("picture_e", 8), picture("picture_f", 10), byte("on", 12),          byte("off_mirror", 13),
    byte("on_mirror", 14),   byte("disabled", 15),     byte("pressed", 16),     byte("reserved", 17),
    word("word_18", 18, 1),  word("word_20", 20, 0),   text("label_text", 22),  text("command_name", 86),
    text("state_name", 150),
};
constexpr LayoutField kRectProgram[] = {
    picture("picture", 0),   word("program_word", 2, -1), byte("byte_4", 4), byte("byte_5", 5),
    byte("disabled", 6),     byte("byte_7", 7),           text("text_8", 8), text("command_name", 72),
    text("state_name", 136), text("text_200", 200),
};
// Offsets are packed without padding: `minimum` is a long at 10, not on a multiple of four, so the
// payload can't be overlaid with an ordinary C++ struct. The default step 0x28F is 655, about a
// hundredth of the default maximum 0x10000 (65536).
constexpr LayoutField kSlider[] = {
    long32("value", 0),        word("word_4", 4, -1),
    byte("byte_6", 6),         byte("byte_7", 7),
    byte("disabled", 8),       byte("reserved", 9),
    long32("minimum", 10, 0),  long32("maximum", 14, 0x10000),
    long32("step", 18, 0x28F), word("font_id", 22, -1),
    word("text_size", 24, 9),  word("display_kind", 26, -1),
    word("word_28", 28),       text("label_text", 30),
    text("command_name", 94),  text("state_name", 158),
};
// `enabled` starts at 1 and `disabled` at 0; they are separate bytes, and nothing in this table
// ties one to the other.
constexpr LayoutField kPopup[] = {
    word("item", 0, -1),       word("label_item", 2, -1),
    rect("box_rect", 4),       rect("label_rect", 12),
    word("menu_id", 20),       byte("enabled", 22, 1),
    byte("control_flags", 23), word("handler_word", 24, -1),
    byte("label_flag", 26),    byte("disabled", 27),
    text("text", 28),          text("command_name", 92),
    text("state_name", 156),
};
// `disabled` is at 0 here but at 8 in a slider and 27 in a popup. A shared field name promises no
// shared offset, so a field has to be looked up in the table of its own class.
constexpr LayoutField kText[] = {
    byte("disabled", 0),   byte("byte_1", 1),      word("word_2", 2, 1),   word("word_4", 4, 9),
    word("word_6", 6, -1), long32("long_8", 8, 0), text("state_name", 12), text("format_text", 76),
};
// The picture fields are plain words with an explicit -1: same width and start as picture() gives,
// but code that goes by the slot kind sees numbers, not pictures.
constexpr LayoutField kPushBtn[] = {
    word("picture_1", 0, -1), word("picture_2", 2, -1), byte("reserved_4", 4),    byte("disabled", 5),
    byte("reserved_6", 6),    byte("pressed", 7),       word("word_1", 8, -1),    word("word_2", 10, -1),
    word("word_3", 12, 9),    text("label_text", 14),   text("command_name", 78), text("third_name", 142),
};
constexpr LayoutField kMiniBtn[] = {
    picture("picture", 0), byte("disabled", 2),      byte("pressed", 3),      word("binding_word", 4, -1),
    text("label_text", 6), text("command_name", 70), text("state_name", 134),
};
constexpr LayoutField kRectFlatColor[] = {
    long32("colour", 0), long32("lit_colour", 4, 0), word("split", 8, 0),
    text("text_10", 10), text("text_74", 74),
};
constexpr LayoutField kRectPicture[] = {picture("picture", 0), text("text", 2), text("command_name", 66)};
constexpr LayoutField kQuickdrawRect[] = {
    word("handler_word", 0, -1), text("text_2", 2),     text("text_66", 66),
    text("state_name", 130),     text("text_194", 194),
};
// The last word comes after both texts, at 2 + 64 + 64 = 130, so the payload ends at 132.
constexpr LayoutField kScrollBar[] = {
    word("click_word", 0, -1),
    text("text", 2),
    text("state_name", 66),
    word("word_130", 130),
};
constexpr LayoutField kNarrowSlider[] = {
    word("word_0", 0, -1),         word("position", 2),         word("count", 4),
    word("drag_offset", 6),        word("tracked_position", 8), word("group_key", 10),
    word("position_key_base", 12), byte("dragging", 14),        byte("reserved", 15),
    text("label_text", 16),        text("command_name", 80),    text("state_name", 144),
};
constexpr LayoutField kCheckBox[] = {
    byte("checked", 0),       byte("disabled", 1),     byte("pressed", 2),   byte("reserved", 3),
    word("word_1", 4, -1),    word("word_2", 6, -1),   word("word_3", 8, 9), text("label_text", 10),
    text("command_name", 74), text("state_name", 138),
};
constexpr LayoutField kRadioBtn[] = {
    byte("reserved", 0),  byte("selected", 1),    byte("disabled", 2),
    byte("pressed", 3),   word("index", 4),       word("word_6", 6, -1),
    word("word_8", 8, 9), text("label_text", 10), text("state_name", 74),
};
// `menu_count` starts at 1 while the five menu words start at 0, so a source that leaves them all
// out gets a count of one and a first menu of 0.
constexpr LayoutField kMenuBar[] = {
    word("left_margin", 0, 8), word("title_spacing", 2), word("menu_count", 4, 1),
    word("menu_1", 6),         word("menu_2", 8),        word("menu_3", 10),
    word("menu_4", 12),        word("menu_5", 14),       long32("colour", 16, 0x00FFFFFF),
    long32("colour_2", 20, 0), word("font_id", 24, -1),  word("text_size", 26, 9),
};
constexpr LayoutField kEditText[] = {
    word("font_id", 0, -1), word("text_size", 2, 9),  word("minimum", 4),      word("maximum", 6),
    text("text", 8),        text("command_name", 72), text("state_name", 136),
};
constexpr LayoutField kRectPictureMenu[] = {
    picture("picture", 0),
    word("menu_id", 2),
    text("command_name", 4),
    text("state_name", 68),
};

// Type codes rise but skip 10, 14 to 16 and 28, so a code is not an index into this table: code 11
// is the tenth entry. Classes without payload have an empty field list and size 0. Each size must
// equal the end of the last field, as in masked_24_bit_object, whose last text starts at 210 and
// takes 64 bytes, giving 274.
constexpr PaletteClass kClasses[] = {
    {"masked_24_bit_object", 1, Layout{kMasked24Bit, 274}},
    {"rect_rb_icon_object", 2, Layout{kRectRbIcon, 140}},
    {"shaped_shadow_object", 3, Layout{kShapedShadow, 2}},
    {"vertical_divider_object", 4, Layout{{}, 0}},
    {"horiz_divider_object", 5, Layout{{}, 0}},
    {"button_2_state_object", 6, Layout{kButton2State, 214}},
    {"rect_program_object", 7, Layout{kRectProgram, 264}},
    {"slider_object", 8, Layout{kSlider, 222}},
    {"popup_object", 9, Layout{kPopup, 220}},
    {"text_object", 11, Layout{kText, 140}},
    {"push_btn_object", 12, Layout{kPushBtn, 206}},
    {"vertical_rail_object", 13, Layout{{}, 0}},
    {"mini_btn_object", 17, Layout{kMiniBtn, 198}},
    {"rect_flat_color_object", 18, Layout{kRectFlatColor, 138}},
    {"rect_picture_object", 19, Layout{kRectPicture, 130}},
    {"quickdraw_rect_object", 20, Layout{kQuickdrawRect, 258}},
    {"scroll_bar_object", 21, Layout{kScrollBar, 132}},
    {"narrow_slider_object", 22, Layout{kNarrowSlider, 208}},
    {"check_box_object", 23, Layout{kCheckBox, 202}},
    {"radio_btn_object", 24, Layout{kRadioBtn, 138}},
    {"horizontal_rail_object", 25, Layout{{}, 0}},
    {"menu_bar_object", 26, Layout{kMenuBar, 28}},
    {"edit_text_object", 27, Layout{kEditText, 200}},
    {"rect_picture_menu_object", 29, Layout{kRectPictureMenu, 132}},
    {"rect_rb_icon_X_object", 30, Layout{kRectRbIconX, 142}},
};

// Every payload table names each byte of its class's payload, and no more.
constexpr bool every_payload_tiles()
{
    // Goes through kClasses rather than the field tables, so a new table is checked only once its
    // class is listed there.
    for (const PaletteClass& c : kClasses)
        if (!fields_tile(c.payload.fields, c.payload.size))
            return false;
    return true;
}
// Evaluated during the build: a shifted offset, a forgotten field or a stale size stops
// compilation instead of producing misplaced bytes.
static_assert(every_payload_tiles());

// `name` is the one text here that isn't 64 bytes: it has 32, so 31 characters after the count,
// and fills 44..75.
constexpr LayoutField kObjectHeader[] = {
    word("id", 0),        word("type_code", 2), long32("flags", 4),    word("state", 8),
    word("link_key", 10), rect("bounds", 12),   rect("draw_rect", 20), rect("extra_hit_rect", 28),
    rect("aux_rect", 36), text("name", 44, 32),
};
// The header can be held to the same rule as the payloads because its fields leave no gap.
static_assert(fields_tile(kObjectHeader, 76));

// The fields a source may write. Run-time links and list heads stay 0; the
// palette's number is its resource id and its name the resource's name; a
// state's number is written after `state`.
constexpr LayoutField kPaletteHeader[] = {
    byte("modified", 10),        word("reserved_11", 11),     byte("shown", 13),
    byte("closed", 14),          byte("reserved_15", 15),     word("reserved_16", 16),
    long32("palette_flags", 18), word("object_count", 34),    word("state_count", 44),
    word("group_count", 54),     word("current_state", 56),   long32("reserved_126", 126),
    word("closed_width", 130),   word("width", 132),          word("closed_height", 134),
    word("height", 136),         raw("reserved_138", 138, 6), word("resource_file", 144, -1),
};

// Starts at 18 and skips 20..31 and 34..35. These gaps are deliberate, so this table would not
// pass the tiling check; a new field must be compared by hand with its neighbours' ends.
constexpr LayoutField kStateRecord[] = {
    word("group_count", 18),    word("object_count", 32),  word("reserved_36", 36),
    text("name", 38),           word("closed_width", 102), word("width", 104),
    word("closed_height", 106), word("height", 108),       raw("reserved_110", 110, 6),
    byte("closed", 116),        byte("reserved_117", 117), word("reserved_118", 118),
};

// Bytes 0..7 and 16..19 are not named, so a source can't set them. Both ids start at -1, while
// `member_count` starts at 0.
constexpr LayoutField kGroupRecord[] = {
    word("selected_index", 8, -1), word("first_member_id", 10, -1), word("member_count", 12),
    word("group_flags", 14, 1),    long32("reserved_20", 20),       word("group_number", 24),
    text("command_name", 26),      text("reserved_name", 90),
};

} // namespace

// The extern declarations in the included header make these four visible to other sources; a
// namespace-scope const would otherwise be private to this one. Each size must cover the last
// field: 144 + 2 = 146 for the palette, 118 + 2 = 120 for a state, 90 + 64 = 154 for a group.
const Layout kObjectHeaderLayout{kObjectHeader, 76};
const Layout kPaletteHeaderLayout{kPaletteHeader, 146};
const Layout kStateRecordLayout{kStateRecord, 120};
const Layout kGroupRecordLayout{kGroupRecord, 154};

// The span refers to a static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const PaletteClass> palette_classes()
{
    return kClasses;
}

// Compares whole names, case included, one entry after another: `rect_rb_icon_X_object` matches
// only with its capital X. The pointer leads into the static table and must not be freed.
const PaletteClass* palette_class(std::string_view name)
{
    for (const PaletteClass& c : kClasses)
        if (name == c.name)
            return &c;
    // An unknown name is an ordinary outcome, so callers have to test for null before using the
    // class.
    return nullptr;
}
