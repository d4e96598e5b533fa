// fileio/doc_reader.h: opening a native layered document file.
//
// The reader rebuilds the document from its block chain: the canvas, the
// selection mask plane, the user masks and the depth plane of the document
// block, then the floaters block by block into their place in the layer
// tree, with their layer masks, reference layers and plug-in floaters.
//
// Files come from outside: every count, length and offset read is bounded
// by what the file holds before anything is allocated or read, and a
// damaged file gives its alert and returns null with nothing of the
// half-read document left registered anywhere. A plane or plane slot that
// leads outside the file is damage, never an absent plane: reading on would
// open another picture, or one without a plane the next save would lose.
// Where the reading may pass over a part (a damaged shape or text layer
// ends it with the layers before; user masks past 32 are passed over), the
// document opens with a caution that says what was left out. A read owns
// the shared I/O buffer for its whole run. User-interface thread only.
#pragma once
#include <cstdint>

struct DocBlockReader;
struct BufferedFile;
struct DocumentRecord;
struct FloaterRecord;
struct OktFileSpec;
struct OktRect;

// Alerts of reading (message indexes of string list 1).
constexpr int16_t kAlertDocReadError = 17;
constexpr int16_t kAlertDocCannotMake = 73;
constexpr int16_t kAlertDocBadPixelKind = 210;
constexpr int16_t kAlertFloaterNotMade = 249;
constexpr int16_t kAlertShapeNotMade = 548;
constexpr int16_t kAlertShapeTooLong = 549;
constexpr int16_t kAlertPluginRecordMissing = 564;
constexpr int16_t kAlertPluginNotInstalled = 565;

// Reads the native document open as `ref_num` (the caller opened it
// read-only and closes it afterwards). `spec` names the file (its name is
// the parameter text of the alerts that need one). With `reuse_front_picture`
// the front document is rebuilt in place (Revert); with `read_document_chunks`
// the document chunks are read; `path_option` and `do_not_ask` steer the
// question about paths of older files; with `clear_mask_bytes` every canvas
// pixel's top byte is cleared. The new document, or null after its alert
// (or silently when the user cancelled).
DocumentRecord* read_native_document(int16_t ref_num, const OktFileSpec* spec, bool reuse_front_picture,
                                     bool read_document_chunks, bool path_option, bool do_not_ask,
                                     bool clear_mask_bytes);

// Reads the document chunks of the block `reader` is on into `document`.
// False only when the user cancelled at the path question.
bool read_document_chunks(DocumentRecord* document, const OktFileSpec* spec, DocBlockReader* reader,
                          bool path_option, bool do_not_ask);

// Reads the layer-mask block `reader` is on into `floater`'s layer mask.
// False on a read error or when the mask cannot be made.
bool read_layer_mask_block(FloaterRecord* floater, const OktRect* document_rect, DocBlockReader* reader);

// Reads a shape tree (the shape data of a shape block) from `file` into
// `shape`, a new shape record: its header, points and link text, and its
// child shapes into its `floaters` list. False after alert 549 (damaged or
// too long a record, data past the end, nesting past 32 levels) or 548 (no
// memory); what was made then hangs on `shape`, which the caller frees.
bool read_shape_tree(BufferedFile* file, FloaterRecord* shape);

// True once some document read had canvas pixels with a non-zero top byte.
bool native_read_saw_mask_bytes();
