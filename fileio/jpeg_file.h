// fileio/jpeg_file.h: JPEG files. Opening JPEG files as documents, saving
// documents as JPEG with the options dialog (196) and its live preview, the
// size probe of the open dialog, and the brush library's JPEG images.
//
// All JPEG coding goes through the six Jpeg* functions, which the program
// exports by name with C linkage over the IJG library. The library reports
// errors by a long jump; its error exit jumps back only into the C frames of
// these functions (the create calls and the row calls, which keep no object
// with a destructor alive across a library call), never across C++ frames.
// Library errors never leave the service functions: a create call gives a
// handle with status 1, a row call fails, and the destroy calls ignore
// errors while finishing. Every handle must be destroyed, whatever its
// status. The library's warnings (corrupt data, a premature end) count as
// errors: a doubtful file is refused whole, never half read. A file of more
// than kJpegMaxScans scans is refused too, so that a crafted progressive
// file cannot keep the decoder busy for minutes, and sides out of bounds are
// refused before anything is allocated.
//
// Pixel rows exchanged with the library are rows of 32-bit pixels in memory
// order blue, green, red, unused (words 0xXXRRGGBB) for colour, and one byte
// a pixel for grey.
// User-interface thread only (the alerts, the export options, the preview).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class IQZFile;
struct DocumentRecord;
struct JpegReadHandle;
struct JpegWriteHandle;

// ---- limits, results, messages ----------------------------------------------

// A file of more scans is refused.
constexpr int32_t kJpegMaxScans = 100;
// The largest brush-library image: a side and the pixel count.
constexpr int32_t kJpegMaxSide = 8192;
constexpr int32_t kJpegMaxPixels = 16 * 1024 * 1024;
// The largest document side.
constexpr int32_t kJpegMaxDocumentSide = 16382;

// The room made before opening, saving and probing.
constexpr int32_t kJpegRoomBytes = 0x200000;
// The longest path handed to the service functions.
constexpr int32_t kJpegMaxPath = 2000;
// The write destination's buffer.
constexpr uint32_t kJpegDestinationBytes = 0x10000;

// Status of a handle (read as 16 bits by the callers).
enum : int32_t {
    kJpegStatusReady = 0,
    kJpegStatusLibraryError = 1,
    kJpegStatusNoFile = 2,
};

// The library's colour spaces as the handles report and take them.
enum : int32_t {
    kJpegColorUnknown = 0,
    kJpegColorGrey = 1,
    kJpegColorRGB = 2,
    kJpegColorYCbCr = 3,
    kJpegColorCMYK = 4,
    kJpegColorYCCK = 5,
};

// Results of jpeg_write_document.
constexpr int16_t kJpegSaveDone = 0;
constexpr int16_t kJpegSaveFailedEarly = 1; // room, file creation
constexpr int16_t kJpegSaveFailed = 3;      // cancelled, or failed while writing
// The brush-library writers' results: 0 written, 3 failed.
constexpr int32_t kJpegWriteDone = 0;
constexpr int32_t kJpegWriteFailed = 3;

// Messages of string list 1.
constexpr int16_t kJpegNoMemoryMessage = 11;
constexpr int16_t kJpegWriteMessage = 20;
constexpr int16_t kJpegRecreateMessage = 21;
constexpr int16_t kJpegDocumentMessage = 73;
constexpr int16_t kJpegSaveProgressString = 443;
constexpr int16_t kJpegOpenProgressString = 444;
constexpr int16_t kJpegReadMessage = 445;
constexpr int16_t kJpegWarningsMessage = 446;
constexpr int16_t kJpegColorSpaceMessage = 453;
constexpr int16_t kJpegPathMessage = 563;

// ---- the exported service functions ------------------------------------------

extern "C" {

// Opens `path` (system-set text, as every path here) for binary reading and
// reads its header; decompression starts with the library's defaults: grey
// files give 1-byte pixels, YCbCr and RGB 4-byte pixels. Never null: status 2 when the file cannot be opened,
// 1 when the header cannot be read or the file is refused (see above).
JpegReadHandle* JpegReadCreate(const char* path);
// Reads the next row into `row` (the handle's row bytes): 0 read; 1 when all
// rows were read already or the library failed during the row.
int32_t JpegReadScanline(JpegReadHandle* handle, void* row);
// Finishes and destroys the decompression (errors ignored), closes the
// file, frees the handle. Null is ignored.
void JpegReadDestroy(JpegReadHandle* handle);

// Starts compressing into `file` (an open toolkit file object, written
// through its Write and flushed at the end) width x height rows of
// `input_components` (3: 32-bit pixels as above, with kJpegColorRGB; 1: grey
// bytes, with kJpegColorGrey). Settings: the library's defaults; quality ×
// 100 truncated with baseline tables; smoothing × 100 truncated; the
// floating-point DCT; optimized Huffman coding; density unit 1 with both
// densities `density`; the progressive script when `progressive`; all
// tables written. Never null: status 1 when the library refused.
JpegWriteHandle* JpegWriteCreate(IQZFile* file, int32_t width, int32_t height, int32_t input_components,
                                 int32_t color_space, int32_t progressive, float quality, float smoothing,
                                 int32_t density);
// Writes one row: 0 written; nonzero when all rows were written already, the
// handle failed, or the library did not take the row.
int32_t JpegWriteScanline(JpegWriteHandle* handle, const void* row);
// Finishes and destroys the compression (errors ignored) and frees the
// handle; true when the library issued warnings while compressing or the
// compression could not be finished. Null gives false.
bool JpegWriteDestroy(JpegWriteHandle* handle);

} // extern "C"

// What a handle tells its callers (the records themselves are the coder's).
int32_t jpeg_read_status(const JpegReadHandle* handle);
int32_t jpeg_read_width(const JpegReadHandle* handle);
int32_t jpeg_read_height(const JpegReadHandle* handle);
int32_t jpeg_read_row_bytes(const JpegReadHandle* handle);
int32_t jpeg_read_components(const JpegReadHandle* handle);
// The file's colour space (kJpegColor*).
int32_t jpeg_read_color_space(const JpegReadHandle* handle);
// The file's density unit (0 none, 1 dots per inch, 2 dots per centimetre)
// and horizontal density.
int32_t jpeg_read_density_unit(const JpegReadHandle* handle);
int32_t jpeg_read_density(const JpegReadHandle* handle);
int32_t jpeg_write_status(const JpegWriteHandle* handle);
// Finishes the compression once every row is written, handing its last bytes
// to the file: true when they all went. False when rows are missing, the
// handle failed, or the file took no more (the status is then 1, a library
// error, as a failed row write gives). JpegWriteDestroy finishes a handle
// this was not called for.
bool jpeg_write_finish(JpegWriteHandle* handle);

// ---- export options ----------------------------------------------------------

// Kept between saves for the whole run.
struct JpegExportOptions {
    float quality = 0.65f;  // 0..1; the library quality is quality × 100 truncated
    float smoothing = 0.0f; // 0..1; × 100 truncated
    uint8_t progressive = 0;
    uint8_t ncsa_map = 0;
    uint8_t cern_map = 0;
    uint8_t client_side_map = 0;
};

JpegExportOptions& jpeg_export_options();
// Sets the options and clears the three image-map flags.
void set_jpeg_export_options(float quality, float smoothing, bool progressive);
// The library quality of `quality`: × 100 computed in single precision,
// truncated toward zero, limited to 0..100 (0.65 gives 64).
int32_t jpeg_library_quality(float quality);

// ---- the options dialog --------------------------------------------------------

constexpr int16_t kJpegOptionsDialog = 196;
enum : int16_t {
    kJpegItemOk = 1,
    kJpegItemCancel = 2,
    kJpegItemPreset100 = 3,
    kJpegItemPreset80 = 4,
    kJpegItemPreset65 = 5,
    kJpegItemPreset25 = 6,
    kJpegItemQualitySlider = 7,
    kJpegItemSmoothingSlider = 8,
    kJpegItemProgressive = 9,
    kJpegItemNcsaMap = 10,
    kJpegItemCernMap = 11,
    kJpegItemClientSideMap = 12,
    kJpegItemPreview = 15,
};
// The slider labels, strings of string list 2.
constexpr int16_t kJpegQualityLabelString = 150;
constexpr int16_t kJpegSmoothingLabelString = 151;
// The presets of items 3 to 6.
constexpr float kJpegPresets[4] = {1.0f, 0.8f, 0.65f, 0.25f};

// The radio item of the smallest preset not below `quality`, searched from
// 0.25 upward (0.7 gives the 0.8 item); above 1.0 the 1.0 item.
int16_t jpeg_preset_item(float quality);
// Runs dialog 196 for `document`; on OK stores the options and the three
// image-map flags through the pointers (each may be null) and returns true.
bool jpeg_options_dialog(uint8_t* ncsa, uint8_t* cern, uint8_t* client_side, DocumentRecord* document);

// ---- documents (format 9) -------------------------------------------------------
// jpeg_read_document, jpeg_write_document and jpeg_probe are declared in
// image_formats.h with the routing's signatures; these are their steps.

// Reads the JPEG at `path` into a document (see jpeg_read_document).
DocumentRecord* jpeg_read_path_document(const char* path, bool revert_into_front, bool placing);
// Fills document row `y` from a decoded row: grey rows expand to red = green
// = blue with top byte 0; colour rows (as JpegReadScanline gives them, the
// pad byte 255) get top byte 0 when `placing` and keep 255 otherwise.
void jpeg_put_row(DocumentRecord* document, int32_t y, const void* row, bool grey, bool placing,
                  uint32_t* pixel_row);
// The document's resolution from a file's density: unit 1 the density,
// unit 2 the density × 2.54, else `keep`.
double jpeg_resolution_from_density(int32_t unit, int32_t density, double keep);

// ---- brush-library helpers --------------------------------------------------------
// Full paths in the system set.

// Both set the export options to quality 1.0, smoothing 0, not progressive,
// no image maps (kept for later saves), and write 3-component RGB at 72 dpi,
// replacing the file whole: 0 written, 3 failed (message 20 or 563).
int32_t jpeg_write_grey_file(const char* path, int32_t width, int32_t height, const uint8_t* grey);
int32_t jpeg_write_pixel_file(const char* path, int32_t width, int32_t height, const uint32_t* pixels);
// A new block (OktNewPtr; the caller frees it with OktDisposePtr) of width ×
// height 32-bit pixels, also stored in *pixels, or null; grey files give top
// byte 0 and red = green = blue, colour files top byte 0 too. Outputs are
// written only on success. Messages 453 and 11 unless `report` is false
// (the brush selectors retry on their own).
uint32_t* jpeg_read_pixel_file(const char* path, int32_t* height, int32_t* width, uint32_t** pixels,
                               bool report = true);
// A new handle (OktNewHandle) of width × height grey bytes, also stored in
// *handle, or null; colour becomes (green × 59 + red × 30 + blue × 11) / 100.
// Messages 453, 11 and 73.
OktHandle jpeg_read_grey_file(const char* path, int32_t* height, int32_t* width, OktHandle* handle);
// The size of the JPEG at `path`; false, outputs untouched, when it has none.
bool jpeg_probe_path(const char* path, int16_t* height, int16_t* width);
