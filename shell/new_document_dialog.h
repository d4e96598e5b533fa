// shell/new_document_dialog.h: the New dialog (dialog 9): canvas size in a
// chosen unit, resolution per inch or per centimetre, paper colour, picture
// or movie of some frames, with the memory the canvas will take. Sizes
// outside 1..16382 pixels keep OK dimmed and the size caption says why; a
// field that is no number leaves OK active, which then says why with the
// number reader's message. User-interface thread only.
#pragma once
#include <cstdint>

constexpr int16_t kNewDocumentDialog = 9;
constexpr int16_t kNewDocumentPopupList = 9; // 'OKTD' 9
constexpr int16_t kNewDocumentMaxPixels = 16382;

// Items of dialog 9.
enum : int16_t {
    kNewItemOk = 1,
    kNewItemCancel = 2,
    kNewItemWidth = 3,
    kNewItemHeight = 4,
    kNewItemResolution = 5,
    kNewItemWidthUnit = 6,
    kNewItemHeightUnit = 7,
    kNewItemResolutionUnit = 8,
    kNewItemWidthLabel = 9,
    kNewItemHeightLabel = 10,
    kNewItemResolutionLabel = 11,
    kNewItemPicture = 12,
    kNewItemMovie = 13,
    kNewItemFrames = 14,
    kNewItemFramesLabel = 15,
    kNewItemPaperColor = 16,
    kNewItemSizeGroup = 17,
    kNewItemSizeCaption = 18,
    kNewItemKindGroup = 19,
    kNewItemKindCaption = 20,
    kNewItemPaperLabel = 21, // the swatch's label
};

// The memory estimate the size group shows: `amount` followed by message
// `unit_message` of string list 1 (83 kilobytes, 84 megabytes). The pixel
// count is formed wide and never wraps; `valid` is false when a size lies
// outside 1..16382.
struct NewDocumentEstimate {
    bool valid = false;
    int64_t amount = 0;
    int16_t unit_message = 0;
};
NewDocumentEstimate estimate_new_document(double width_pixels, double height_pixels);

// Runs the dialog. The arguments carry the starting values in (the two size
// units start at the general preferences' unit) and the accepted values out;
// true on OK. The accepted values are also written as 'NEWP' 0.
bool new_document_dialog(int16_t* width, int16_t* height, double* resolution, int16_t* width_unit,
                         int16_t* height_unit, int16_t* resolution_unit, uint32_t* paper_color,
                         uint8_t* movie, int16_t* frames);
