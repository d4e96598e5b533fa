// fileio/file_routing.h: every open and save of a document goes through
// here, which picks the reader or the writer by the file's format.
//
// A format is known by its file kind, 1 to 10, shared with the Save As
// choices and each document's save_format. The native format has its own
// reader and writer, the picture formats theirs (image_formats.h); EPS is
// written only.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktFileSpec;

enum : int16_t {
    kFileKindNative = 1,
    kFileKindTiff = 2,
    kFileKindPict = 3,
    kFileKindPhotoshop = 4,
    kFileKindBmp = 5,
    kFileKindPcx = 6,
    kFileKindTarga = 7,
    kFileKindGif = 8,
    kFileKindJpeg = 9,
    kFileKindEps = 10, // written only
};
constexpr int16_t kFileKindCount = 10;

// Messages of string list 1 the routing shows.
constexpr int16_t kAlertTooManyFiles = 18;
constexpr int16_t kAlertCannotOpenFile = 19;    // unknown type at open; not writable at save
constexpr int16_t kAlertCannotReadFile = 347;   // ^1 the file's name
constexpr int16_t kAlertLosesFormatParts = 146; // the stop alert asking before a save loses parts
constexpr int16_t kLosesLayersText = 336;
constexpr int16_t kLosesMosaicText = 542;

// The file type of a kind ('RIFF' ... 'JPEG', 'EPSF' for 10), or 0 outside
// 1 to 10; and the kind of a type, or 0 for a type that no kind has.
uint32_t file_type_of_kind(int16_t kind);
int16_t file_kind_of_type(uint32_t type);

// The file's type as its catalogue entry gives it, corrected by its name's
// extension; false when the file cannot be found.
bool file_type_of_spec(const OktFileSpec* spec, uint32_t* type);

// Reads the file into a document. With `into` (Revert) the reader rebuilds
// that document; otherwise a new one is made. On success *document is the
// document, *kind its file kind, and the document records the file's place
// and kind; on failure the user was told why (none for a cancelled read)
// and *document is null. `clear_mask_bytes` reads the picture to be placed
// as a layer: its pixels get the top byte 0.
bool read_document_file(const OktFileSpec* spec, DocumentRecord* into, bool read_document_chunks,
                        DocumentRecord** document, int16_t* kind, bool path_option, bool do_not_ask,
                        bool clear_mask_bytes);

// Tells the user that the file at `path` (system set; the command line or a
// hand-over gave it) cannot be opened for `error`, as a read of it would:
// alert 18 for too many open files, else alert 347 with the path's last
// name. Nothing for an empty path.
void report_cannot_open_path(const char* path, OktErr error);

// Opens the file only to see that it can be read (telling the user when it
// cannot) and gives its type corrected by the extension.
bool get_file_type_checked(const OktFileSpec* spec, uint32_t* type);

// Writes the document in its save_format to its file: 0 when written; -1
// when the user declined to lose layers or mosaic tiles (asked only when
// `interactive`) or the kind is unknown; 3 when the user cancelled the
// format's question or options dialog; another non-zero value when the
// write failed (the user was told). `format_extra` is the TIFF and
// Photoshop writers' extra-data option. After a good interactive write the
// file's preview is stored.
int16_t write_document_file(DocumentRecord* document, bool format_extra, bool interactive);

// The picture size of the open file `file` of file kind `kind`, read by the
// kind's probe; false (outputs untouched) when the file gives none.
bool probe_document_file(int16_t kind, int16_t file, int16_t* height, int16_t* width);
