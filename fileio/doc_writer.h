// fileio/doc_writer.h: saving a document as a native layered document file.
//
// A save is one chain of blocks: the document block (canvas, selection mask
// plane, user masks, depth plane, document chunks), then one block per
// floater in tree order, with the extra blocks a floater needs (its layer
// mask, its reference layer, a plug-in floater's own pixels and source).
//
// Nothing is ever lost by a failed save: create_output_file makes a
// temporary file beside the document, the blocks go there, and only
// commit_output_file replaces the old file (fsync, rename over it, fsync of
// the folder). Any failure before that leaves the old file exactly as it
// was and removes the temporary file. A chunk whose data cannot be had fails
// the save with an alert; it is never silently left out.
//
// A save owns the shared I/O buffer and the single output file for its whole
// run. User-interface thread only.
#pragma once
#include <cstdint>

struct BufferedFile;
struct DocBlockWriter;
struct DocumentRecord;
struct FloaterRecord;
struct LayerMaskRecord;

// Mac file type and creator of native documents.
constexpr uint32_t kNativeFileType = 0x52494646;    // 'RIFF'
constexpr uint32_t kNativeFileCreator = 0x51575637; // 'QWV7'

// Alerts of saving (message indexes of string list 1).
constexpr int16_t kAlertDocNoMemory = 11;
constexpr int16_t kAlertDocTooManyFiles = 18;
constexpr int16_t kAlertDocCannotWrite = 19;
constexpr int16_t kAlertDocDiskFull = 20;
constexpr int16_t kAlertDocCannotCreate = 21;
constexpr int16_t kAlertDocReplaceFailed = 22;

// Saves the document to the file its volume, folder and name give. With
// `write_document_chunks` the preview and the document chunks ('PCOL',
// 'ANNO', 'NOTE', 'WRAP', 'MOSA', 'RULR', 'GUID', 'EIMP') are written too.
// 0 on success, 1 on failure (after its alert; the old file is untouched).
int16_t write_native_document(DocumentRecord* document, bool write_document_chunks);

// Opens the output of a save of `document`: checks that the folder's volume
// has room for `bytes_needed` (its absolute value) less the length of the
// file it replaces (alert 20), makes a temporary file in the document's
// folder (alert 21; alert 18 when too many files are open, 19 otherwise) and
// makes it the buffered file of the writer (output_file()). A document whose
// name is a symbolic link is saved to the file the link leads to, in that
// file's folder; the replacement keeps the old file's mode and owner. `file_type` and
// `creator` are recorded; this system derives file types from names, so
// nothing else is stored for them. False on failure, nothing left behind.
bool create_output_file(DocumentRecord* document, int32_t bytes_needed, uint32_t file_type, uint32_t creator);

// The buffered file that create_output_file opened, or null when none is open.
BufferedFile* output_file();
// Hands what the save has written so far to the disk, a few megabytes at a
// time, so that the disk works while the rest is made and the final sync
// waits only for the tail. Cheap enough to call after every row.
void stream_output_file();
// True when the file being replaced existed with the same type and creator.
bool output_replaces_same_kind();
// Finishes the output: flushes, syncs and renames the temporary file over
// the document, then syncs the folder. False (the old file untouched, the
// temporary file removed) when the buffered file recorded an error or a step
// fails. The caller gives the alert.
bool commit_output_file();
// Closes and removes the temporary file; the old file is untouched.
void discard_output_file();

// Writes the preview picture and the document chunks through `writer`
// (null: only the preview). False when a chunk's data cannot be had (alert
// 11 given): the save must fail.
bool write_document_chunks(DocumentRecord* document, DocBlockWriter* writer);

// Writes the layer-mask block of a floater at the current position of the
// output file. False on failure (alert 11 given).
bool write_layer_mask_block(const LayerMaskRecord* mask, bool raw, bool another_block_follows);

// Writes a shape floater's shape data (the shape record, its points, its
// link text, then each child shape) to `file`; write errors are kept by the
// file. False when `shape` is not a shape floater.
bool write_shape_tree(const FloaterRecord* shape, BufferedFile* file);

// The number of rows the floaters below `container` will write, for the
// progress bar.
int32_t count_floater_rows(FloaterRecord* container);
