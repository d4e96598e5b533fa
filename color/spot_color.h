// color/spot_color.h: Spot Color, which lifts the parts of the picture close
// to one colour onto a new image layer painted in a second colour.
//
// Closeness is a weighted sum of differences in CIE L*a*b* (overall
// distance, hue angle, chroma, lightness). The distance map of the operation
// area is smoothed to the edge radius and cut at a level with anti-aliased
// borders: a cell wholly within the level becomes opaque colour 2, one
// wholly beyond it transparent. The dialog (533) previews through the effect
// preview pane and can make several layers before it closes; the script
// command "spot_color" (token 306) makes one. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktWindowRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kSpotColorCommand = 500;
constexpr int16_t kSpotColorToken = 306;
constexpr uint16_t kSpotColorTokenFlags = 2;      // needs a picture
constexpr int32_t kSpotColorPayloadSize = 32;     // six floats, colour 1, colour 2
constexpr int32_t kSpotColorTokenLength = 8 + 32; // header and payload
constexpr int16_t kDialogSpotColor = 533;
constexpr int16_t kSpotColorUndoLabel = 306;

// Strings of list 1.
constexpr int16_t kSpotColorProgressTitle = 611;
constexpr int16_t kSpotColorChooserPrompt = 385;
constexpr int16_t kSpotNameGrey = 612;   // saturation below 50
constexpr int16_t kSpotNameBlue = 615;   // hue below 23, or 235 and up
constexpr int16_t kSpotNameViolet = 618; // hue below 64
constexpr int16_t kSpotNameRed = 613;    // hue below 108
constexpr int16_t kSpotNameYellow = 616; // hue below 151
constexpr int16_t kSpotNameGreen = 614;  // hue below 192
constexpr int16_t kSpotNameCyan = 617;   // hue below 235
constexpr int16_t kSpotNameWhite = 619;  // lightness 231 and up
constexpr int16_t kSpotNameBlack = 620;  // lightness below 25
// Alerts (messages of list 1, caution and stop alerts).
constexpr int16_t kSpotColorNoMemoryAlert = 11;
constexpr int16_t kSpotColorNoLayerAlert = 590;
constexpr int16_t kSpotColorAlreadyMadeAlert = 531;  // caution: colour 1 is a colour 2 made here
constexpr int16_t kSpotColorApplyChangesAlert = 537; // stop: settings changed since the last layer
// Dialog items.
constexpr int16_t kSpotItemOk = 1;
constexpr int16_t kSpotItemCancel = 2;
constexpr int16_t kSpotItemPreview = 3;
constexpr int16_t kSpotItemEdge = 4; // 4..9: edge, threshold, dist, hue, sat, lum weighting
constexpr int16_t kSpotItemLumWeighting = 9;
constexpr int16_t kSpotItemColor1 = 10;
constexpr int16_t kSpotItemColor2 = 11;
constexpr int16_t kSpotItemApplyNow = 12;
// Slider labels (list 2) in item order.
constexpr int16_t kSpotEdgeLabel = 160;
constexpr int16_t kSpotThresholdLabel = 162;
constexpr int16_t kSpotFirstWeightingLabel = 165; // 165..168: dist, hue, sat, lum
// Describe labels in token order: six floats, then the two colours.
constexpr int16_t kSpotDescribeLabels[8] = {461, 463, 469, 468, 470, 471, 481, 482};
// The layers one dialog remembers having made.
constexpr int kSpotColorMadeMax = 256;

// The parameters, kept between uses. Ranges: edge 0..100, threshold 0..3,
// the weightings 0..1; colours are 0x00RRGGBB.
struct SpotColorParams {
    float edge = 1.0f;
    float threshold = 0.28f;
    float dist_weighting = 1.0f;
    float hue_weighting = 0.0f;
    float sat_weighting = 0.0f;
    float lum_weighting = 0.0f;
    uint32_t color1 = 0; // the colour looked for
    uint32_t color2 = 0; // the colour of the new layer
    friend bool operator==(const SpotColorParams&, const SpotColorParams&) = default;
};
SpotColorParams& spot_color_params();

// A colour in CIE 1976 L*a*b*.
struct SpotLab {
    float l = 0.0f, a = 0.0f, b = 0.0f;
};
// What a run derives from colour 1 and the weightings before it starts.
struct SpotColorReference {
    SpotLab lab;         // colour 1
    float hue = 0.0f;    // atan2(b*, a*) as a fraction of a turn, 0..1
    float chroma = 0.0f; // sqrt(a*^2 + b*^2)
    float dist_weighting = 0.0f, hue_weighting = 0.0f, sat_weighting = 0.0f, lum_weighting = 0.0f;
};

// 8-bit R, G, B over 255 (no linearisation) through the BT.709 D65 matrix,
// divided by the reference white, then L*a*b* with the linear toe below
// t = 0.008856 (L* = 903.3 Y there).
SpotLab spot_color_rgb_to_lab(uint32_t rgb);
// The hue of a vector as a fraction of a turn (0..1) and its chroma.
float spot_color_lab_hue(const SpotLab& lab);
float spot_color_lab_chroma(const SpotLab& lab);
// The reference of `params` (colour 1's vector, hue, chroma; the weightings).
SpotColorReference spot_color_reference(const SpotColorParams& params);
// The level: (lum + sat + hue + dist weighting) x threshold.
float spot_color_level(const SpotColorParams& params);
// The weighted distance of one pixel from the reference: only terms whose
// weighting is not 0 are added; hue differences wrap into 0..0.5.
float spot_color_distance(const SpotColorReference& reference, uint32_t pixel);
// The same with the current parameters.
float spot_color_pixel_distance(uint32_t pixel);
// `count` pixels into their distances, in place: each 32-bit cell of `row`
// becomes the float's bits.
void spot_color_distance_row(const SpotColorReference& reference, uint32_t* row, int32_t count);

// The preview's mix of one result row into the source row: every result
// pixel whose top byte t is below 255 moves the source's channels toward
// `color2` by (255 - t) / 256.
void spot_color_preview_mix_row(const uint32_t* result, uint32_t* source, int32_t count, uint32_t color2);

// The string (list 1) that names a layer of colour `color2`, from its packed
// HLS class.
int16_t spot_color_name_string(uint32_t color2);
// The text form of `params` ("spot_color edge ... blue2 b" and a line
// feed) into `out`, cut to fit `size`; the length it wanted.
int spot_color_text_form(const SpotColorParams& params, char* out, std::size_t size);
// The layer's note: the text form of the parameters cut to 255 characters,
// as a counted string into `out` (256 bytes).
void spot_color_note(const SpotColorParams& params, uint8_t* out);

// The engine: renders the current parameters over `area` (picture
// coordinates) of `document` into `target` (at the area's offset in the
// layer), or into the effect preview pane when `preview` (target null).
// `blend` mixes the result with the source's rows through the layer row
// blender (set when the operation area uses no mask). False when the grids
// or a buffer cannot be had (alert 11), a row could not be moved, or the
// user cancelled the progress window.
bool spot_color_render(DocumentRecord* document, FloaterRecord* target, const OktRect& area, uint8_t blend,
                       uint8_t preview);
// Makes the new layer over `area` (named by colour 2's class, unique in the
// document, filled with transparent colour 2, added on top and noted in the
// current undo record), renders into it, stores the note and records token
// 306. False when the layer cannot be made (alert 590) or the run stopped.
bool spot_color_apply(OktWindowRecord* window, DocumentRecord* document, const OktRect& area);
// The command: dialog 533, or with `from_script` the current parameters
// applied as one object step without a dialog.
void spot_color_dialog(uint8_t from_script);
// Records token 306 with the current parameters.
void record_spot_color();
// The parameters a token carries, made safe: false (nothing written) when a
// float is no number; otherwise the floats clamped to their ranges, the
// colours cut to 24 bits.
[[nodiscard]] bool spot_color_params_from_token(const float (&floats)[6], uint32_t color1, uint32_t color2,
                                                SpotColorParams* out);
// The script handler of "spot_color".
uint8_t script_spot_color(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
// Binds the routine "spot_color_dialog".
void bind_spot_color_commands();
