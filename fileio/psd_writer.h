// fileio/psd_writer.h: saving a document as a layered Photoshop-format file
// ('8BPS', RGB or CMYK, 8 bits per channel).
//
// The canvas is the bottom layer ('bgnd'); every floater above it becomes a
// layer, groups become layer sets (a bounding divider, the members, then the
// group's own record); layer masks, user masks (as extra alpha channels),
// guides, grid and resolution are kept. The file goes through the writer's
// temporary output file (doc_writer.h): lengths that depend on PackBits-coded
// sizes are reserved through the length table (psd_support.h) and patched in
// the temporary file by positioned writes before it is committed; any failure
// discards it and leaves the old file whole.
//
// psd_write_document itself is declared in image_formats.h. The pieces below
// each write at the file's current position; the size functions give the
// bytes the same pieces write in the uncompressed layout, so that every
// length of an uncompressed save is known before it is written.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/fixed_point.h"

struct BufferedFile;
struct DocumentRecord;
struct FloaterRecord;
struct PsdLengthTable; // psd_support.h
struct PsdPathRecord;  // psd_support.h

// The most path resources one file takes (ids 2000 to 2997).
constexpr int16_t kPsdFirstPathId = 2000;
constexpr int32_t kPsdMostPaths = 998;

// Image resource ids the writer uses.
constexpr int16_t kPsdResolutionInfoId = 1005;
constexpr int16_t kPsdAlphaNamesId = 1006;
constexpr int16_t kPsdDisplayInfoId = 1007;
constexpr int16_t kPsdGuidesId = 1032;
constexpr int16_t kPsdProfileId = 1039;

// Sizes of the fixed parts.
constexpr int32_t kPsdHeaderBytes = 26;
constexpr int32_t kPsdPathRecordBytes = 26;
constexpr int32_t kPsdDisplayInfoBytes = 14;   // per user mask
constexpr int32_t kPsdLayerMaskDataBytes = 20; // the extra data's mask part, when a layer mask is saved

// Layer flags written in each record.
constexpr uint8_t kPsdCanvasRecordFlags = 0x29;
constexpr uint8_t kPsdLayerRecordFlags = 0x28;
constexpr uint8_t kPsdGroupRecordFlags = 0x38;
constexpr uint8_t kPsdHiddenRecordFlag = 0x02;

// String 413 of list 1: the canvas layer's name.
constexpr int16_t kPsdCanvasNameString = 413;
// Message 597: more paths than one file takes; 209: the selection is not kept.
constexpr int16_t kPsdTooManyPathsMessage = 597;
constexpr int16_t kPsdSelectionCaution = 209;
// String 35 of list 1: the progress title of the merged image.
constexpr int16_t kPsdProgressTitleString = 35;

// A knot whose controls move independently.
constexpr uint32_t kPsdKnotUnlinkedFlag = 0x100000;

// The blend key of a compositing method ('norm' for methods without their own).
uint32_t psd_blend_key_for_method(int16_t composite_method);

// A path as the writer takes it, in picture coordinates (16.16), its knots
// as the path records keep them: the anchor, the leaving control and the
// control before the next anchor.
struct PsdPathKnot {
    FixedPoint anchor, leaving, before_next;
    uint32_t flags = 0; // kPsdKnotUnlinkedFlag
};
struct PsdSubpath {
    bool closed = false;
    // Bezier knots (`knots`, `count` of them), or, when `polygon` is set,
    // polygon points (`points`, count + 1 of them: count is the polygon's
    // last index).
    bool polygon = false;
    const PsdPathKnot* knots = nullptr;
    const FixedPoint* points = nullptr;
    int32_t count = 0;
};
struct PsdPath {
    const uint8_t* name = nullptr; // counted string
    const PsdSubpath* subpaths = nullptr;
    int32_t subpath_count = 0;
    // A path group: its member paths are written in turn (subpaths unused).
    const PsdPath* members = nullptr;
    int32_t member_count = 0;
};

// The state of one save, passed to every piece.
struct PsdWriteContext {
    DocumentRecord* document = nullptr;
    BufferedFile* file = nullptr;
    PsdLengthTable* lengths = nullptr; // PackBits mode: the reserved lengths; null when saved uncompressed
    bool packbits = true;
    bool cmyk = false;
    int16_t color_channels = 3; // 3 RGB, 4 CMYK
    int32_t layer_index = 0;    // record order, the canvas 0
    int32_t next_layer_id = 1;  // the 'lyid' of the next record
    // Row scratch, sized for the widest row: pixels, one channel's bytes, the coded bytes.
    uint32_t* pixels = nullptr;
    uint32_t* converted = nullptr; // CMYK rows
    uint8_t* channel_row = nullptr;
    uint8_t* coded_row = nullptr;
    int32_t row_capacity = 0;      // pixels the scratch rows hold
    bool failed = false;           // a coder or memory failure: the save ends with 1
    uint8_t canvas_name[256] = {}; // counted string: the canvas layer's name
    // Progress over every row written, and whether a progress level is open.
    int64_t rows_total = 0, rows_done = 0;
    bool progress_open = false;
};

// ---- layer records ----------------------------------------------------------

// The canvas's record ('bgnd', flags 0x29, named by string 413).
bool psd_write_canvas_record(PsdWriteContext& context);
// The records of one floater: a pixel layer's, or a group's (divider,
// members, own record), or a shape's and a text layer's drawn layers. Returns
// after writing the records of every layer it stands for.
bool psd_write_layer_record(PsdWriteContext& context, FloaterRecord* floater);
// A group's bounding divider (`divider`) or its own record.
bool psd_write_group_record(PsdWriteContext& context, FloaterRecord* group, bool divider);
// One channel entry of a record: the id with its length, or in PackBits mode
// the id with its length slot reserved for `channel` of the current layer.
bool psd_write_channel_info(PsdWriteContext& context, int16_t channel_id, int16_t channel, uint32_t length);
// One additional block: '8BIM', key, u32 length, a first u32 value, then the
// given bytes (length - 4 of them) or, without them, the value repeated to
// fill the length.
void psd_write_info_block(BufferedFile* file, uint32_t key, uint32_t length, uint32_t first_value,
                          const uint8_t* bytes);

// ---- channel data -------------------------------------------------------------

bool psd_write_canvas_channels(PsdWriteContext& context);
// Recursive like psd_write_layer_record.
bool psd_write_layer_channels(PsdWriteContext& context, FloaterRecord* floater);
// A zero compression word per channel of the divider and of the group record, around the members' channels.
bool psd_write_group_channels(PsdWriteContext& context, FloaterRecord* group);

// ---- image resources ----------------------------------------------------------

// 1006: the user masks' names as consecutive counted strings (and the pad).
void psd_write_alpha_names(BufferedFile* file, const DocumentRecord* document);
// 1007: 14 bytes per user mask.
void psd_write_display_info(BufferedFile* file, const DocumentRecord* document);
// One resource per path (a group: one per member) from id *next_id on;
// past the last id message 597 is shown once (*warned) and the rest skipped.
void psd_write_path_resource(BufferedFile* file, const PsdPath& path, int16_t* next_id, bool* warned,
                             int32_t height, int32_t width);
void psd_write_path_records(BufferedFile* file, const PsdPath& path, int32_t height, int32_t width);

// ---- sizes of the uncompressed layout -------------------------------------------

// The layer section after its own length field (0 without floaters).
uint32_t psd_layer_section_size(const PsdWriteContext& context);
// The canvas's record and its channel data.
uint32_t psd_canvas_section_size(const PsdWriteContext& context);
// The records and channel data of one floater (recursive).
uint32_t psd_layer_data_size(const PsdWriteContext& context, const FloaterRecord* floater);
// The extra data after a pixel layer's extra-data length field.
uint32_t psd_layer_extra_size(const PsdWriteContext& context, const FloaterRecord* floater);
// A group's divider and own record with their channel data (members not counted).
uint32_t psd_group_records_size(const PsdWriteContext& context, const FloaterRecord* group);
// The extra data after the canvas record's extra-data length field.
uint32_t psd_canvas_extra_size(const PsdWriteContext& context);
// Resources' data sizes (pad included).
uint32_t psd_alpha_names_size(const DocumentRecord* document);
uint32_t psd_display_info_size(const DocumentRecord* document);
uint32_t psd_guides_size(const DocumentRecord* document);
// A path's whole resources (heads included), and its records alone.
uint32_t psd_path_resource_size(const PsdPath& path);
uint32_t psd_path_records_size(const PsdPath& path);

// The records the document's layers take (the canvas 1; a group its members
// plus 2; a shape 1 for its fill and 1 for its stroke when drawn; a text layer
// the same; others 1).
int32_t psd_count_layers(const DocumentRecord* document);

// ---- paths ----------------------------------------------------------------------

// A knot's record (psd_support.h's PsdPathRecord: the control before the
// anchor, the anchor and the leaving control as 8.24 fractions of the height
// and the width; a zero size counts as 1). `arriving` is the previous knot's
// before_next; `selector` the closed or open, linked or unlinked kind.
PsdPathRecord psd_knot_point_to_path(const PsdPathKnot& knot, FixedPoint arriving, uint16_t selector,
                                     int32_t height, int32_t width);
// A polygon point's record: all three points the same.
PsdPathRecord psd_polygon_point_to_path(FixedPoint point, uint16_t selector, int32_t height, int32_t width);
// Writes a record big-endian (26 bytes).
void psd_put_path_record(uint8_t* out, const PsdPathRecord& record);

// ---- files --------------------------------------------------------------------

// The full path of folder `folder_id` of volume `volume` into `path` (a C
// string of at most capacity - 1 bytes). False when it has none or it does not fit.
bool folder_path_of(int16_t volume, int32_t folder_id, char* path, size_t capacity);
