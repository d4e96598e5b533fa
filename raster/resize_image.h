// raster/resize_image.h: scaling the front document and everything in it by
// one factor, as one undo step of kind 22.
//
// Every plane of the canvas and of every layer is resampled through the row
// callbacks below (raster/resample_rows.h), user masks and layer masks with
// them; shapes have their points scaled; the window follows the new size.
// The Resize dialog (62) and the script command "resize_image" (token 79)
// both end in resize_document_command. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktDialogRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
struct ShapeRecord;
struct TileGrid;
enum ScriptOp : int16_t;

// ---- the script command
constexpr int16_t kResizeImageToken = 79;
constexpr uint16_t kResizeImageTokenFlags = 2;
constexpr int32_t kResizeImageTokenLength = 20; // header and the factor as a 12-byte real
constexpr double kResizeFactorMinimum = 0.01;
constexpr double kResizeFactorMaximum = 100.0;
constexpr double kResizeFactorIncrement = 0.1;
constexpr int16_t kResizeFactorLabel = 231; // the describe label of the factor

// ---- the step and its alerts (message indexes of string list 1)
constexpr int16_t kResizeUndoLabel = 79;
constexpr int16_t kResolutionUndoKind = 23;
constexpr int16_t kAlertResizeNoStep = 11;     // the step or an entry cannot be had
constexpr int16_t kAlertResizeNoGrid = 249;    // a plane of the new size cannot be made
constexpr int16_t kAlertResizeTooLarge = 350;  // a side would pass 32767
constexpr int16_t kAlertResizeNearlyOne = 349; // within 0.001 of 1 but not 1
constexpr int16_t kResizeProgressTitle = 156;  // entry of string list 1
constexpr int32_t kResizeLargestSide = 32767;

// ---- the dialog (62) and its texts
constexpr int16_t kDialogResize = 62;
constexpr int16_t kMenuResizeWidthUnits = 113;
constexpr int16_t kMenuResizeHeightUnits = 114;
constexpr int16_t kMenuResizeResolutionUnits = 107; // 1 pixels per inch, 2 pixels per centimetre
constexpr int16_t kResizeUnitNamesList = 6;
constexpr int16_t kResizeCurrentSizeText = 523; // entries of string list 1
constexpr int16_t kResizeNewSizeText = 524;
constexpr int16_t kResizeKilobytesText = 83;
constexpr int16_t kResizeMegabytesText = 84;
constexpr double kResizeDialogMinimum = 0.2; // width, height and resolution on OK
constexpr double kResizeDialogMaximum = 10000.0;

// One plane being resampled: where the callbacks read or write. The source
// reads rows first_row .. first_row + rows - 1 (never past the last); the
// sink writes from first_row down and reports progress from
// progress_start by progress_step per row (clamped to 0 .. 1).
struct ResizeRowContext {
    TileGrid* grid = nullptr;
    int16_t rows = 0;
    int16_t width = 0;
    int16_t first_column = 0;
    int16_t first_row = 0;
    int16_t count = 0; // rows done
    float progress_start = 0.0f;
    float progress_step = 0.0f;
};

// A side after scaling: trunc(factor x side + 0.5). May lie outside 1..32767
// (the callers refuse such sizes).
int32_t resize_scaled_side(double factor, int32_t side);
// The 16.16 form of the factor: trunc(65536 x factor + 0.5).
OktFixed resize_factor_fixed(double factor);

// The callbacks over a 32-bit plane (context: ResizeRowContext*).
void resize_read_plane_row(void* context, uint32_t* row);
int16_t resize_write_plane_row(void* context, const uint32_t* row);
// The same over an 8-bit mask plane, through byte lane 3 of each element.
void resize_read_byte_row(void* context, uint32_t* row);
int16_t resize_write_byte_row(void* context, const uint32_t* row);

// Resizes the front document as one undo step; false when there is none, a
// layer would not commit, the step cannot be opened, a new side lies outside
// 1..32767 (alert 20, no step) or a plane failed (layers done before stay
// resized and are in the step).
bool resize_document_command(double factor);
// Resizes a plane owner (the document, a layer, a shape, a text layer) and
// everything below it, each change noted in the front document's newest
// undo record. False on the first failure.
bool resize_document(FloaterRecord* owner, double factor);
// Multiplies the six coordinate words (1 to 6) of each of the shape's
// points by the 16.16 factor, repeats the first point after the last and
// recomputes the bounds. A shape without points is left as it is.
void shape_scale_points(ShapeRecord* shape, OktFixed factor);
// The same over a bare point array of count + 1 points of ten 32-bit words.
void shape_scale_point_words(int32_t* words, int16_t count, OktFixed factor);

// Records token 79 with the factor.
void record_resize_image(double factor);
// The script handler of "resize_image".
uint8_t script_resize_image(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);

// Runs the Resize dialog on the front document (not on a movie).
void resize_dialog();
// Draws the dialog's two group boxes.
void resize_dialog_item_proc(OktDialogRecord* dialog, int16_t item);
// Appends to the counted string `text` the size of a width x height image of
// 4 bytes a pixel: ceil(bytes / 1024) and entry 83, or above 0x100000 bytes
// ceil(bytes / 1048576) and entry 84 of string list 1.
void resize_dialog_size_text(uint8_t* text, double width, double height);
// Binds the routine "resize_dialog".
void bind_resize_image_commands();
