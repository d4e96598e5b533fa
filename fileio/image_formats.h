// fileio/image_formats.h: the readers, writers and probes of the picture
// formats other than the native document, as the open and save routing
// (file_routing.h) and the open dialog's preview call them.
//
// Readers take the file the routing opened read-only (`ref_num`, at any
// position) and its place (volume, folder and name). With `revert_into_front` the front
// document is rebuilt at the file's size (picture_reset_size) instead of a
// new document being made; with `placing` the picture is read to be placed
// into another document as a layer, and its pixels get the top byte 0
// (opaque layer pixels) instead of 255, unless the format's own alpha says
// otherwise. Each returns the document, or null after telling the user why
// (nothing when the user cancelled). A file is untrusted: every length,
// offset and count is checked against the file before it is used.
//
// Writers write the document's composited picture to the file its volume,
// folder and name give, through create_output_file and commit_output_file
// (doc_writer.h): a failed or cancelled save leaves the old file whole.
// `interactive` lets a writer ask its questions and show its options
// dialog; the routing stores the file's preview after a good interactive
// write, so the writers do not.
//
// Probes read only the picture's size from the open file `ref_num` for the
// open dialog's preview and the image browser: true with both sides above
// 0, false (outputs untouched) when the file gives none.
// User-interface thread only; one file at a time.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktFileSpec;

// ---- TIFF (kind 2) ----
DocumentRecord* tiff_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                   bool placing);
// `with_alpha`: the document's first user mask becomes an alpha sample.
// 0 written, 1 failed (the user was told), 2 cancelled.
int16_t tiff_write_document(DocumentRecord* document, bool with_alpha, bool interactive);
bool tiff_probe(int16_t ref_num, int16_t* height, int16_t* width);

// ---- PICT (kind 3) ----
DocumentRecord* pict_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                   bool placing);
// False when written; true after an alert.
bool pict_write_document(DocumentRecord* document, bool interactive);
bool pict_probe(int16_t ref_num, int16_t* height, int16_t* width);

// ---- Layered Photoshop-format files (kind 4) ----
DocumentRecord* psd_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing);
// `save_extra_channels`: the user masks become extra alpha channels.
// 0 written, 1 failed, 3 cancelled.
int16_t psd_write_document(DocumentRecord* document, bool save_extra_channels, bool interactive);
bool psd_probe(int16_t ref_num, int16_t* height, int16_t* width);

// ---- BMP, PCX and Targa (kinds 5, 6, 7) ----
DocumentRecord* bmp_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing);
DocumentRecord* pcx_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing);
DocumentRecord* targa_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                    bool placing);
// 0 written, 1 failed.
int16_t bmp_write_document(DocumentRecord* document, bool interactive);
int16_t pcx_write_document(DocumentRecord* document, bool interactive);
int16_t targa_write_document(DocumentRecord* document, bool interactive);
bool bmp_probe(int16_t ref_num, int16_t* height, int16_t* width);
bool pcx_probe(int16_t ref_num, int16_t* height, int16_t* width);
bool targa_probe(int16_t ref_num, int16_t* height, int16_t* width);

// ---- GIF (kind 8) ----
// `placing` is the make-opaque flag: without a transparent colour every
// pixel gets the top byte 0.
DocumentRecord* read_gif_file(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front, bool placing);
// 0 written, 1 failed, 3 cancelled.
int16_t write_gif_file(DocumentRecord* document, bool interactive);
bool gif_probe(int16_t ref_num, int16_t* height, int16_t* width);

// ---- JPEG (kind 9) ----
DocumentRecord* jpeg_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                   bool placing);
// 0 written, 1 failed before writing, 3 cancelled or failed while writing.
int16_t jpeg_write_document(DocumentRecord* document, bool interactive);
bool jpeg_probe(int16_t ref_num, int16_t* height, int16_t* width);
