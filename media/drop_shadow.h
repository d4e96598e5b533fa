// media/drop_shadow.h: the drop shadow. A layer (or every layer of a group)
// gets a blurred, offset shadow layer, and the two are grouped in the
// layer's place as one undo step; with collapse on the group is rendered
// into one image layer. The blur is an elliptical box kernel whose row
// sums move incrementally along each row.
//
// The settings are process-wide and kept between uses. The menu command
// runs dialog 161; the script command "create_drop_shadow" (token 130)
// replays it. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_types.h"

struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

// ---- Token 130 --------------------------------------------------------------
constexpr int16_t kDropShadowToken = 130;
constexpr uint16_t kDropShadowTokenFlags = 6;  // needs a picture and a front document
constexpr int32_t kDropShadowTokenLength = 28; // header, 3 x i16, u16, 3 x f32
constexpr int16_t kDropShadowUndoLabel = 130;
// Parse ranges of the text form.
constexpr int16_t kDropShadowOffsetLimit = 32767; // dx and dy: -limit .. limit
constexpr double kDropShadowRadiusMax = 1000.0;
constexpr double kDropShadowAngleMax = 6.283185307179586; // 2 pi
constexpr double kDropShadowThinnessMin = 0.01;
// The parameter labels (string list 24) of the seven values, in payload order.
constexpr int16_t kDropShadowParamLabelFirst = 259; // 259 dx .. 265 thinness

// ---- Dialog 161 -------------------------------------------------------------
constexpr int16_t kDialogDropShadow = 161;
constexpr int16_t kDropShadowOk = 1;
constexpr int16_t kDropShadowCancel = 2;
constexpr int16_t kDropShadowXItem = 3;
constexpr int16_t kDropShadowYItem = 4;
constexpr int16_t kDropShadowRadiusItem = 5;
constexpr int16_t kDropShadowAngleItem = 6;
constexpr int16_t kDropShadowThinnessItem = 7;
constexpr int16_t kDropShadowOpacityItem = 8;
constexpr int16_t kDropShadowCollapseItem = 9;

// ---- Messages (string list 1) -----------------------------------------------
constexpr int16_t kAlertDropShadowOpacity = 327;    // opacity not 0 to 100
constexpr int16_t kAlertDropShadowRadius = 328;     // radius not 0 to 100
constexpr int16_t kAlertDropShadowThinness = 329;   // thinness not 1 to 100
constexpr int16_t kAlertDropShadowGroup = 249;      // the group cannot be made or collapsed
constexpr int16_t kAlertDropShadowMemory = 11;      // out of memory
constexpr int16_t kStringDropShadowProgress = 188;  // progress title of the blur
constexpr int16_t kStringDropShadowGroupName = 258; // format with the layer's name
constexpr int16_t kStringDropShadowLayerName = 259;

// The process-wide settings; the defaults are those of a first use.
struct DropShadowSettings {
    int16_t x_offset = 5;      // pixels to the right
    int16_t y_offset = 7;      // pixels down
    uint16_t opacity = 0xA000; // layer opacity of the shadow, 65535 = 100 %
    float radius = 10.0f;      // pixels
    float angle = 2.0f;        // radians, direction of the blur ellipse
    float thinness = 0.45f;    // short axis / long axis
    uint8_t collapse = 0;      // merge the layer and its shadow into one layer
};
DropShadowSettings& drop_shadow_settings();

// One row of the kernel: offsets left..right (inclusive) at row offset y;
// an empty row has right < left.
struct DropShadowKernelRow {
    int32_t y = 0;
    int32_t left = 0, right = -1;
};
// The rows of the kernel from -floor(radius) to floor(radius); empty with
// q = 0 (nothing to blur) or a non-finite or negative radius.
std::vector<DropShadowKernelRow> drop_shadow_kernel_rows(float radius, float angle, float thinness);
// The kernel's bounds (top, left, bottom, right of the offsets, bottom and
// right inclusive) into *bounds and its area (the number of offsets); an
// empty kernel has area 0 and bounds all 0.
int32_t drop_shadow_kernel(float radius, float angle, float thinness, OktRect* bounds);

// Reads `count` pixels of row `row` from column `x`: the row is clamped into
// the layer, pixels left or right of it are transparent (0xFF000000).
void layer_get_row_clamped(FloaterRecord* layer, int32_t row, int32_t x, int32_t count, uint32_t* out);
// Blurs the transparency bytes of `rect` (layer coordinates) of `source` in
// place with the kernel; each pixel keeps its colour bits. An empty kernel
// blurs nothing. False on a cancel or when memory is short (error 11).
bool drop_shadow_render(FloaterRecord* source, OktRect rect, float radius, float angle, float thinness);
// Makes the shadow of an image layer of the front document and groups it
// with the layer; false when nothing was made.
bool drop_shadow_make(FloaterRecord* layer);
// The shadow of `layer` (a group: of every member). A top-level call opens
// the undo step labelled 130 and may ask to convert a non-image layer.
bool drop_shadow_apply(FloaterRecord* layer, bool top_level);
// Runs dialog 161 on the settings; true on OK with the settings stored.
bool drop_shadow_dialog();
// The menu command "Create Drop Shadow".
void create_drop_shadow_command();
// Records token 130 from the settings into every recording session.
void record_create_drop_shadow();

// ---- Dialog values ----------------------------------------------------------
// What dialog 161 shows and reads, as text of its fields.
struct DropShadowDialogValues {
    std::string x_offset, y_offset, radius, angle, thinness, opacity;
    bool collapse = false;
};
DropShadowDialogValues drop_shadow_dialog_values(const DropShadowSettings& settings);
// Checks and converts the fields (the checks of OK): 0 with *out set, or
// the message of string list 1 to show, *out unchanged: 327, 328 or 329 for
// an opacity, radius or thinness out of range, 12 for an offset or angle
// that is no number.
int16_t drop_shadow_read_dialog_values(const DropShadowDialogValues& values, DropShadowSettings* out);

// ---- Text form --------------------------------------------------------------
// The token's payload (20 bytes after the header) and its text line.
std::vector<uint8_t> drop_shadow_payload(const DropShadowSettings& settings);
bool drop_shadow_from_payload(const uint8_t* bytes, std::size_t size, DropShadowSettings* out);
std::string drop_shadow_text_line(const DropShadowSettings& settings);

// The script handler of "create_drop_shadow".
uint8_t script_create_drop_shadow(ScriptOp operation, Session* session, ScriptToken* header,
                                  ScriptContext context, int16_t keyword_flag);
// Binds the routine "create_drop_shadow_command".
void bind_drop_shadow_commands();
