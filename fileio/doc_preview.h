// fileio/doc_preview.h: the small pictures of native documents and the
// Open dialog's preview box.
//
// A native save can store a picture of the document, at most 120 pixels on
// its longer side, in a preview resource file beside it (one 'PICT' per
// document, named by the document's file name); the Open dialog shows it
// with the file's size, memory need and format. The picture is made by
// render_reduced_composite, which composites the whole document reduced by
// a whole factor. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct OktDialogRecord;
struct OktPixMap;

// The resource type of the stored pictures.
constexpr uint32_t kPreviewPictType = 0x50494354; // 'PICT'

// The longer side of a preview picture, and the Open dialog's box.
constexpr int16_t kPreviewSide = 120;
constexpr int16_t kPreviewBoxSide = 122;
// The preview file's name: item 13 of string list 3.
constexpr int16_t kPreviewFileNameList = 3, kPreviewFileNameItem = 13;

// The preview picture's size: the longer side 120, the other in proportion
// (truncated); a square document gives 120 x 120.
OktPoint preview_size(int16_t height, int16_t width); // v = height, h = width
// The reduction factor for a 16.16 scale: 1 for a scale above 1.0, else the
// smallest divisor of 240 whose reciprocal does not exceed the scale (1
// when none does).
int16_t reduction_factor(int32_t scale);

// Composites the document reduced by reduction_factor(scale) and copies it
// into `pixmap` (32-bit) inside `rect`; with rect's top-left at (0, 0) the
// picture is centred in it. False when no row buffer can be had.
bool render_reduced_composite(DocumentRecord* document, const OktRect& rect, OktPixMap* pixmap,
                              int32_t scale);

// Whether native saves store preview pictures; off unless the user asks.
bool preview_file_wanted();
void set_preview_file_wanted(bool wanted);

// After a native save with its document chunks: when preview_file_wanted(),
// opens the preview file of the document's folder (made when missing),
// stores the preview picture in it and closes it, leaving the current
// resource file as it was. A preview that cannot be stored does not affect
// the save.
void store_document_preview(DocumentRecord* document);

// Renders the preview picture and stores it in the current resource file
// as a 'PICT' named by the document's file name (replacing one of that
// name). Nothing is stored when memory is short.
void make_preview_picture(DocumentRecord* document);

// The native file's picture size from its 64-byte header (offsets 4 and
// 6); false when the header cannot be read.
bool native_file_probe(int16_t file, int16_t* height, int16_t* width);

// ---- The Open dialog

// The items of the Open dialog the hook and the preview use.
enum : int16_t {
    kOpenPreviewBox = 6,
    kOpenSizeText = 7,
    kOpenMemoryText = 8,
    kOpenFramesText = 9,
    kOpenNumberedNote = 10,
    kOpenNumberedOption = 11,
    kOpenBrowserButton = 12,
};

struct OpenDialogState {
    // The last file drawn.
    bool drawn = false;
    uint32_t drawn_type = 0;
    OktFileSpec drawn_file;
    OktRect box;
    bool closing = false;
    bool numbered_on = false;
    bool first_to_choose = false;
    bool numbered_allowed = false; // set by the caller
    bool browser_asked = false;
    // The folder the dialog showed when the browser was asked for (a real
    // volume and folder id), when the dialog could tell.
    bool browser_folder_known = false;
    int16_t browser_volume = 0;
    int32_t browser_folder = 0;
    OktFileSpec first_file; // of a numbered series
};
OpenDialogState& open_dialog_state();
void reset_open_dialog_state(bool numbered_allowed);

// The Open dialog's hook (okt_stdfile.h's protocol).
int16_t open_dialog_hook(int16_t item, OktDialogRecord* dialog);
// Draws the preview box for the selected file and fills the three texts;
// nothing when that file was the last one drawn.
void draw_open_preview(OktDialogRecord* dialog);

// Where a preview picture (its bytes: the size word, then the frame) goes in
// the Open dialog's box: inside the box's border, the frame's longer side
// kPreviewSide pixels, the other in proportion (truncated) and centred.
// False, `place` untouched, when the bytes hold no frame or it is empty.
bool preview_picture_place(const uint8_t* picture, int32_t size, const OktRect& box, OktRect* place);
// Draws the preview picture of the document named `name` (counted; looked
// up upper-cased) from the current resource file, the preview file, in the
// box as preview_picture_place puts it. False, drawing nothing, when there
// is no such picture or preview_picture_place refuses it.
bool draw_named_preview_picture(const uint8_t* name, const OktRect& box);

// The three texts for a file of `type` with the picture's size and frames
// (string list 1 items 102, 103 with the format's name, 311): empty for a
// type the dialog does not describe. Each out holds 256 bytes (counted).
void open_preview_texts(uint32_t type, int16_t height, int16_t width, int32_t frames, uint8_t* size_text,
                        uint8_t* memory_text, uint8_t* frames_text);
