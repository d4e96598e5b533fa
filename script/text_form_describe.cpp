/*
 * Turns each recorded parameter into a descriptor and hands it to the row callback of one shared
 * walk. A builder fetches the label, lets describe_param_init clear the descriptor and stamp it
 * with the walk's depth, fills the fields its kind uses and ends in describe_param_emit. The
 * walk's callback, depth and opened flags must therefore be set before a builder is called.
 * Descriptors at a depth that is not opened are dropped and not counted, so indexes number only
 * the emitted rows.
 */
#include "script/text_form_describe.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/okt_menus.h"
#include "platform/okt_resources.h"

namespace {

// A real bound as a stored 16.16 value: x × 65536 + 0.5 truncated, held within 32 bits.
int32_t describe_fixed(double x)
{
    // For example 0.1 becomes 6553.6 + 0.5 = 6554.1 and is stored as 6554.
    const double v = x * 65536.0 + 0.5;
    // Written as a negated comparison so that a NaN also ends here; converting a NaN or an
    // out-of-range double to int32_t would be undefined.
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    // A bound of 40000 would need 2621440000, so it is stored as 2147483647.
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// A descriptor labelled from a string list, with the kind's fields still zero.
ParamDescriptor describe_from_list(int16_t list, int16_t index, int32_t position, int32_t size, int16_t kind)
{
    // Room for the length byte and the 255 characters a counted string can have; the cut to the
    // descriptor's size comes later.
    uint8_t label[256];
    OktGetIndString(label, list, index);
    ParamDescriptor d;
    describe_param_init(&d, label, position, size, kind);
    return d;
}

ParamDescriptor describe_labelled(int16_t label, int32_t position, int32_t size, int16_t kind)
{
    return describe_from_list(kParamLabelList, label, position, size, kind);
}

void describe_row_flags(ParamDescriptor* d, bool opened, bool selected)
{
    d->flags = uint16_t((opened ? kDescribeOpened : 0) | (selected ? kDescribeSelected : 0));
}

// The kinds with a label index, a display kind and real bounds.
void describe_real_bounds(int16_t label, int32_t position, int32_t size, int16_t kind, double minimum,
                          double maximum, int16_t display_kind)
{
    ParamDescriptor d = describe_labelled(label, position, size, kind);
    d.a = label;
    d.b = display_kind;
    // The bounds are kept twice: c and d are clamped to what 16.16 can hold, while e and f keep
    // the full real values.
    d.c = describe_fixed(minimum);
    d.d = describe_fixed(maximum);
    d.e = minimum;
    d.f = maximum;
    describe_param_emit(d);
}

// The kinds that keep only their bounds, in c and d or in e and f.
void describe_stored_bounds(int16_t label, int32_t position, int16_t kind, int32_t first, int32_t second)
{
    // The three kinds built here all cover 4 bytes; a and b stay zero, so the label index is not
    // passed on.
    ParamDescriptor d = describe_labelled(label, position, 4, kind);
    d.c = first;
    d.d = second;
    describe_param_emit(d);
}

void describe_real_only(int16_t label, int32_t position, int32_t size, int16_t kind, double minimum,
                        double maximum)
{
    // Only e and f carry the bounds; c and d stay zero from the initialisation.
    ParamDescriptor d = describe_labelled(label, position, size, kind);
    d.e = minimum;
    d.f = maximum;
    describe_param_emit(d);
}

void describe_plain(int16_t label, int32_t position, int32_t size, int16_t kind)
{
    describe_param_emit(describe_labelled(label, position, size, kind));
}

} // namespace

DescribeWalk& describe_walk()
{
    // Created on the first call and shared from then on. Nothing in these functions resets it, so
    // count, depth and opened flags carry over until the code running the walk sets them.
    static DescribeWalk walk;
    return walk;
}

void describe_param_init(ParamDescriptor* d, const uint8_t* label, int32_t position, int32_t size,
                         int16_t kind)
{
    // Builders set only the fields their kind uses, so the rest must be zero, including the label
    // bytes after a short text.
    std::memset(d, 0, sizeof *d);
    // A label of 80 characters gets the length 63, which with the length byte fills the 64-byte
    // field exactly.
    const uint8_t length = label[0] < kDescribeLabelMax ? label[0] : uint8_t(kDescribeLabelMax);
    d->label[0] = length;
    std::memcpy(d->label + 1, label + 1, length);
    d->position = position;
    d->size = size;
    d->kind = kind;
    d->depth = describe_walk().depth;
}

void describe_param_emit(const ParamDescriptor& d)
{
    DescribeWalk& walk = describe_walk();
    // The range tests must come before the lookup, as depth indexes the opened array: depth 32 is
    // already outside it.
    if (walk.depth < 0 || walk.depth >= kDescribeMaxDepth || !walk.opened[walk.depth])
        return;
    // The callback gets the index before the increment, so the first row is 0. The descriptor is a
    // builder's local variable, so a callback must copy what it wants to keep. Without a callback
    // the rows are still counted.
    if (walk.row != nullptr)
        walk.row(d, walk.count);
    ++walk.count;
}

void describe_param_byte(int16_t label, int32_t position)
{
    describe_plain(label, position, 1, kDescribeByte);
}

void describe_param_checkbox(int16_t label, int32_t position)
{
    describe_plain(label, position, 2, kDescribeCheckbox);
}

void describe_param_short(int16_t label, int32_t position, int16_t choices)
{
    ParamDescriptor d = describe_labelled(label, position, 2, kDescribeShort);
    d.a = label;
    d.b = choices;
    describe_param_emit(d);
}

void describe_param_menu_choice(int16_t menu_id, int32_t position, int32_t value_offset)
{
    // Stays an empty label, with an item count of zero, when the menu cannot be had.
    uint8_t title[256] = {0};
    int16_t items = 0;
    if (OktMenuHandle menu = OktGetMenu(menu_id)) {
        OktGetMenuTitle(menu, title);
        items = OktCountMenuItems(menu);
        // The handle is released once title and count are read; the descriptor keeps only the menu
        // id.
        OktDisposeMenu(menu);
    }
    ParamDescriptor d;
    describe_param_init(&d, title, position, 2, kDescribeMenuChoice);
    d.a = menu_id;
    d.b = items;
    // For this kind c is the offset of the value, not a minimum.
    d.c = value_offset;
    describe_param_emit(d);
}

void describe_param_short_range(int16_t label, int32_t position, int16_t minimum, int16_t maximum)
{
    ParamDescriptor d = describe_labelled(label, position, 2, kDescribeShortRange);
    // Here a and b are the bounds themselves, not the label index and display kind as in the
    // slider kinds.
    d.a = minimum;
    d.b = maximum;
    describe_param_emit(d);
}

// The unnamed argument, the step, has no field in the descriptor and is dropped; the bounds go
// into c and d unconverted.
void describe_param_slider(int16_t label, int32_t position, int32_t minimum, int32_t maximum, int32_t,
                           int16_t display_kind)
{
    ParamDescriptor d = describe_labelled(label, position, 4, kDescribeSlider);
    d.a = label;
    d.b = display_kind;
    d.c = minimum;
    d.d = maximum;
    describe_param_emit(d);
}

void describe_param_double(int16_t label, int32_t position, double minimum, double maximum, double,
                           int16_t display_kind)
{
    describe_real_bounds(label, position, 12, kDescribeDouble, minimum, maximum, display_kind);
}

void describe_param_short_slider(int16_t label, int32_t position, int16_t minimum, int16_t maximum,
                                 int16_t display_kind)
{
    ParamDescriptor d = describe_labelled(label, position, 2, kDescribeShortSlider);
    d.a = label;
    d.b = display_kind;
    // Whole numbers become 16.16 by moving to the upper half: 100 gives 6553600. The shift is done
    // unsigned because the bound may be negative; -1 becomes 0xFFFF0000, which is -65536.
    d.c = int32_t(uint32_t(uint16_t(minimum)) << 16);
    d.d = int32_t(uint32_t(uint16_t(maximum)) << 16);
    describe_param_emit(d);
}

void describe_param_float_slider(int16_t label, int32_t position, float minimum, float maximum, float,
                                 int16_t display_kind)
{
    describe_real_bounds(label, position, 4, kDescribeFloatSlider, minimum, maximum, display_kind);
}

void describe_param_ushort_range(int16_t label, int32_t position, uint16_t minimum, uint16_t maximum,
                                 uint16_t, int16_t display_kind)
{
    // Shares its kind with the float slider but fills it differently: c and d are plain integers
    // up to 65535, not 16.16, and e and f stay zero.
    ParamDescriptor d = describe_labelled(label, position, 4, kDescribeFloatSlider);
    d.a = label;
    d.b = display_kind;
    d.c = minimum;
    d.d = maximum;
    describe_param_emit(d);
}

void describe_param_long_pair(int16_t label, int32_t position, int32_t first, int32_t second)
{
    describe_stored_bounds(label, position, kDescribeLongPair, first, second);
}

void describe_param_long_range(int16_t label, int32_t position, int32_t first, int32_t second)
{
    describe_stored_bounds(label, position, kDescribeLongRange, first, second);
}

void describe_param_long_bounds(int16_t label, int32_t position, int32_t first, int32_t second)
{
    describe_stored_bounds(label, position, kDescribeLongBounds, first, second);
}

void describe_param_float(int16_t label, int32_t position, float minimum, float maximum)
{
    describe_real_only(label, position, 4, kDescribeFloat, minimum, maximum);
}

void describe_param_double4(int16_t label, int32_t position, double minimum, double maximum)
{
    describe_real_only(label, position, 12, kDescribeDouble4, minimum, maximum);
}

void describe_param_long(int16_t label, int32_t position)
{
    ParamDescriptor d = describe_labelled(label, position, 4, kDescribeLong);
    d.a = label;
    describe_param_emit(d);
}

void describe_param_bytes(int16_t label, int32_t position, int32_t length)
{
    describe_plain(label, position, length, kDescribeBytes);
}

void describe_param_block(int16_t label, int32_t position, int32_t length)
{
    describe_plain(label, position, length, kDescribeBlock);
}

void describe_param_text(int16_t label, int32_t position, int32_t length)
{
    describe_plain(label, position, length, kDescribeText);
}

void describe_token_row(int16_t token_id, int32_t position, int32_t size, bool alternate_name, bool opened,
                        bool selected)
{
    ParamDescriptor d = describe_from_list(alternate_name ? kTokenAltLabelList : kTokenLabelList, token_id,
                                           position, size, kDescribeTokenRow);
    // The flags must be set before the emit, because the callback sees the descriptor during that
    // call.
    describe_row_flags(&d, opened, selected);
    describe_param_emit(d);
}

void describe_extended_row(int16_t extended_id, int32_t position, bool is_32bit, bool opened, bool selected)
{
    ParamDescriptor d = describe_from_list(kExtendedLabelList, extended_id, position, is_32bit ? 12 : 10,
                                           kDescribeExtendedRow);
    describe_row_flags(&d, opened, selected);
    describe_param_emit(d);
}
