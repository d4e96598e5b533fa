// script/text_form_describe.h: the parameter descriptors a command handler's
// describe operation hands to the script outline, one per recorded
// parameter (or outline row), so that the recorded arguments can be shown
// and edited in place.
//
// Each builder reads its label (string list 24 at the label index, or the
// menu's title), fills a descriptor and emits it to the walk's row callback
// when the current depth is opened. User-interface thread only.
#pragma once
#include <cstdint>

// Descriptor kinds: how the value is shown and edited.
enum : int16_t {
    kDescribeTokenRow = 0,
    kDescribeByte = 1,
    kDescribeCheckbox = 2,
    kDescribeShort = 3,
    kDescribeMenuChoice = 4,
    kDescribeShortRange = 5,
    kDescribeSlider = 6,
    kDescribeDouble = 7,
    kDescribeShortSlider = 8,
    kDescribeFloatSlider = 9, // also the unsigned 16-bit range
    kDescribeLongPair = 10,
    kDescribeLongRange = 11,
    kDescribeLongBounds = 12,
    kDescribeFloat = 13,
    kDescribeDouble4 = 14,
    kDescribeLong = 15,
    kDescribeBytes = 16,
    kDescribeBlock = 17,
    kDescribeExtendedRow = 18,
    kDescribeText = 20,
};

// Row flags of outline rows.
enum : uint16_t {
    kDescribeOpened = 0x0001,
    kDescribeSelected = 0x0002,
};

constexpr int kDescribeLabelMax = 63;
constexpr int kDescribeMaxDepth = 32;
// String lists of the labels.
constexpr int16_t kTokenLabelList = 22;
constexpr int16_t kExtendedLabelList = 23;
constexpr int16_t kParamLabelList = 24;
constexpr int16_t kTokenAltLabelList = 26;

struct ParamDescriptor {
    uint8_t label[kDescribeLabelMax + 1]; // counted string
    int32_t position;                     // of the parameter's bytes (the header for rows)
    int32_t size;                         // bytes the parameter or row covers
    uint16_t flags;                       // rows only
    int16_t kind;
    int16_t depth;
    int16_t a, b; // by kind: usually the label index and the display kind
    int32_t c, d; // by kind: usually the stored minimum and maximum
    double e, f;  // the minimum and maximum as reals, for the real kinds
};

// The walk that collects descriptors: its row callback, the running count,
// the current depth and which depths are opened. Valid during a walk only.
using DescribeRow = void (*)(const ParamDescriptor& descriptor, int32_t index);
struct DescribeWalk {
    DescribeRow row = nullptr;
    int32_t count = 0;
    int16_t depth = 0;
    uint8_t opened[kDescribeMaxDepth] = {};
};
DescribeWalk& describe_walk();

// Clears the descriptor, copies the label (cut to 63 characters), sets
// position, size and kind, and takes the walk's current depth.
void describe_param_init(ParamDescriptor* d, const uint8_t* label, int32_t position, int32_t size,
                         int16_t kind);
// Hands the descriptor to the row callback when the current depth is opened.
void describe_param_emit(const ParamDescriptor& d);

void describe_param_byte(int16_t label, int32_t position);
void describe_param_checkbox(int16_t label, int32_t position);
void describe_param_short(int16_t label, int32_t position, int16_t choices);
void describe_param_menu_choice(int16_t menu_id, int32_t position, int32_t value_offset);
void describe_param_short_range(int16_t label, int32_t position, int16_t minimum, int16_t maximum);
void describe_param_slider(int16_t label, int32_t position, int32_t minimum, int32_t maximum, int32_t step,
                           int16_t display_kind);
void describe_param_double(int16_t label, int32_t position, double minimum, double maximum, double step,
                           int16_t display_kind);
void describe_param_short_slider(int16_t label, int32_t position, int16_t minimum, int16_t maximum,
                                 int16_t display_kind);
void describe_param_float_slider(int16_t label, int32_t position, float minimum, float maximum, float step,
                                 int16_t display_kind);
void describe_param_ushort_range(int16_t label, int32_t position, uint16_t minimum, uint16_t maximum,
                                 uint16_t step, int16_t display_kind);
void describe_param_long_pair(int16_t label, int32_t position, int32_t first, int32_t second);
void describe_param_long_range(int16_t label, int32_t position, int32_t first, int32_t second);
void describe_param_long_bounds(int16_t label, int32_t position, int32_t first, int32_t second);
void describe_param_float(int16_t label, int32_t position, float minimum, float maximum);
void describe_param_double4(int16_t label, int32_t position, double minimum, double maximum);
void describe_param_long(int16_t label, int32_t position);
void describe_param_bytes(int16_t label, int32_t position, int32_t length);
void describe_param_block(int16_t label, int32_t position, int32_t length);
void describe_param_text(int16_t label, int32_t position, int32_t length);

// The outline rows of a token (label list 22, or 26 for the alternate name)
// and of an extended parameter token (list 23; 12 bytes when 32-bit, else 10).
void describe_token_row(int16_t token_id, int32_t position, int32_t size, bool alternate_name, bool opened,
                        bool selected);
void describe_extended_row(int16_t extended_id, int32_t position, bool is_32bit, bool opened, bool selected);
