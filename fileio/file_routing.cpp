/*
 * Turns a file's type into a small kind number and uses that number to choose the reader, writer
 * or probe. An open goes from the catalogue type, corrected by the name, to a kind, then through
 * the reader, and ends by storing the file's place and kind in the document. A save starts from
 * that stored kind, asks about parts the format would lose, and then calls the writer. Failures
 * met before a reader runs are reported here; the readers and writers report their own.
 */
#include "fileio/file_routing.h"

#include <algorithm>
#include <cstring>

#include "fileio/doc_preview.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "fileio/eps_writer.h"
#include "fileio/image_formats.h"
#include "platform/okt_cursors.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/circular_list.h"
#include "toolkit/file_types.h"

namespace {

// The file type of each kind, kind 1 first.
constexpr uint32_t kTypeOfKind[kFileKindCount] = {
    0x52494646, // 'RIFF'
    0x54494646, // 'TIFF'
    0x50494354, // 'PICT'
    0x38425053, // '8BPS'
    0x424D5020, // 'BMP '
    0x50435820, // 'PCX '
    0x54504943, // 'TPIC'
    0x47494666, // 'GIFf'
    0x4A504547, // 'JPEG'
    0x45505346, // 'EPSF'
};

void show_watch_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// `name` counted.
void report_cannot_read(const uint8_t* name, OktErr error)
{
    // Too many open files is no fault of this one file, so that message goes out without the name.
    if (error == kOktTooManyFiles) {
        (void)alert_message(kAlertTooManyFiles);
        return;
    }
    // The name has to be in place before the alert is shown, because the message text takes it as
    // its parameter.
    set_alert_param(1, name);
    (void)alert_message(kAlertCannotReadFile);
}

// Opens the file read-only, telling the user why when it cannot be.
bool open_for_reading(const OktFileSpec* spec, int16_t* file)
{
    const OktErr error = OktHOpen(spec->volume, spec->parID, spec->name, kOktPermRead, file);
    if (error != kOktNoErr)
        report_cannot_read(spec->name, error);
    return error == kOktNoErr;
}

// The readers by kind (EPS is written only: the routing never asks for it).
DocumentRecord* read_by_kind(int16_t kind, int16_t file, const OktFileSpec* spec, DocumentRecord* into,
                             bool read_chunks, bool path_option, bool do_not_ask, bool placing)
{
    // The readers learn only whether this is a revert; the `into` pointer itself is not passed on.
    const bool revert = into != nullptr;
    switch (kind) {
    // Only the native reader takes the chunk, path and do-not-ask options; for the other kinds
    // they have no effect.
    case kFileKindNative:
        return read_native_document(file, spec, revert, read_chunks, path_option, do_not_ask, placing);
    case kFileKindTiff:
        return tiff_read_document(file, spec, revert, placing);
    case kFileKindPict:
        return pict_read_document(file, spec, revert, placing);
    case kFileKindPhotoshop:
        return psd_read_document(file, spec, revert, placing);
    case kFileKindBmp:
        return bmp_read_document(file, spec, revert, placing);
    case kFileKindPcx:
        return pcx_read_document(file, spec, revert, placing);
    case kFileKindTarga:
        return targa_read_document(file, spec, revert, placing);
    case kFileKindGif:
        return read_gif_file(file, spec, revert, placing);
    case kFileKindJpeg:
        return jpeg_read_document(file, spec, revert, placing);
    default:
        return nullptr;
    }
}

// The writers by kind, their results as write_document_file gives them: 0
// written, 3 cancelled by the user in the format's question or options
// dialog, 1 failed (the user was told).
int16_t write_by_kind(int16_t kind, DocumentRecord* document, bool format_extra, bool interactive)
{
    switch (kind) {
    case kFileKindNative:
        return write_native_document(document, interactive);
    case kFileKindTiff: {
        // The TIFF writer's cancel is 2.
        const int16_t result = tiff_write_document(document, format_extra, interactive);
        return result == 2 ? int16_t(3) : result;
    }
    case kFileKindPict:
        // This writer answers with a bool in which true means failure, so true becomes 1 and false
        // 0. A cancel cannot be told apart here.
        return pict_write_document(document, interactive) ? 1 : 0;
    case kFileKindPhotoshop:
        return psd_write_document(document, format_extra, interactive);
    case kFileKindBmp:
        return bmp_write_document(document, interactive);
    case kFileKindPcx:
        return pcx_write_document(document, interactive);
    case kFileKindTarga:
        return targa_write_document(document, interactive);
    case kFileKindGif:
        return write_gif_file(document, interactive);
    case kFileKindJpeg:
        return jpeg_write_document(document, interactive);
    case kFileKindEps:
        return write_eps_dcs_file(document, interactive);
    default:
        return 1;
    }
}

// The smallest resolution a file may give; below it the common screen
// resolution is taken (a damaged or missing value).
constexpr float kMinimumResolution = 0.2f;
constexpr float kFallbackResolution = 72.0f;

} // namespace

uint32_t file_type_of_kind(int16_t kind)
{
    // The table starts at index 0 and the kinds at 1, so kind 9 reads element 8, 'JPEG'. The range
    // test must come before the lookup.
    return kind >= 1 && kind <= kFileKindCount ? kTypeOfKind[kind - 1] : 0;
}

int16_t file_kind_of_type(uint32_t type)
{
    for (int16_t kind = 1; kind <= kFileKindCount; ++kind)
        if (kTypeOfKind[kind - 1] == type)
            return kind;
    return 0;
}

bool file_type_of_spec(const OktFileSpec* spec, uint32_t* type)
{
    // The catalogue record takes a writable name, so it gets a copy and the caller's spec stays as
    // it is. 256 bytes hold the longest counted name, 255 characters and the length byte.
    uint8_t name[256];
    std::memcpy(name, spec->name, size_t(spec->name[0]) + 1);
    OktCatInfo info;
    info.name = name;
    info.volume = spec->volume;
    info.dirID = spec->parID;
    info.index = 0;
    // A folder counts as a failure too. `type` has not been written at this point, so the caller's
    // value survives.
    if (OktPBGetCatInfoSync(&info) != kOktNoErr || (info.attributes & kOktAttrFolder) != 0)
        return false;
    *type = info.fileType;
    // The catalogue's type must already be in `type`, since this call corrects that value from the
    // name.
    file_type_for_name(spec->name, type);
    return true;
}

bool read_document_file(const OktFileSpec* spec, DocumentRecord* into, bool read_document_chunks,
                        DocumentRecord** document, int16_t* kind, bool path_option, bool do_not_ask,
                        bool clear_mask_bytes)
{
    *document = nullptr;
    uint32_t type = 0;
    if (!file_type_of_spec(spec, &type)) {
        // The lookup gives only true or false, so a folder or any other catalogue error is
        // reported as a file not found.
        report_cannot_read(spec->name, kOktFileNotFound);
        return false;
    }
    const int16_t file_kind = file_kind_of_type(type);
    // EPS has a kind but no reader, so it is turned away along with unknown types before the file
    // is opened.
    if (file_kind == 0 || file_kind == kFileKindEps) {
        (void)alert_message(kAlertCannotOpenFile);
        return false;
    }
    int16_t file = 0;
    if (!open_for_reading(spec, &file))
        return false;
    show_watch_cursor();
    // `clear_mask_bytes` reaches the readers as `placing`. The file is closed before the result is
    // looked at, so a failed read does not leave it open.
    DocumentRecord* read = read_by_kind(file_kind, file, spec, into, read_document_chunks, path_option,
                                        do_not_ask, clear_mask_bytes);
    (void)OktFSClose(file);
    if (read == nullptr)
        return false;
    read->file_volume = spec->volume;
    read->file_parent = spec->parID;
    // Clearing the whole field first leaves no remains of a longer earlier name behind the new
    // one, which matters when a reverted document already had a name.
    std::memset(read->file_name, 0, sizeof read->file_name);
    std::memcpy(read->file_name, spec->name, size_t(spec->name[0]) + 1);
    // write_document_file chooses its writer by this field, so a later save keeps the format the
    // file was read in unless the field is changed.
    read->save_format = file_kind;
    // The test is negated so that a NaN, which fails every comparison, also gets the fallback. A
    // resolution of 0.1 becomes 72, while 0.5 is kept.
    if (!(read->resolution >= kMinimumResolution))
        read->resolution = kFallbackResolution;
    *document = read;
    if (kind != nullptr)
        *kind = file_kind;
    return true;
}

void report_cannot_open_path(const char* path, OktErr error)
{
    if (!path || !*path)
        return;
    const char* slash = std::strrchr(path, '/');
    // "/a/b.gif" gives "b.gif". A path that ends in a slash has no last name, so the whole path is
    // shown instead.
    const char* leaf = slash && slash[1] ? slash + 1 : path;
    uint8_t name[256];
    // The length must fit in one byte, so a longer name is cut to its first 255 bytes.
    name[0] = uint8_t(std::min<size_t>(std::strlen(leaf), 255));
    std::memcpy(name + 1, leaf, name[0]);
    report_cannot_read(name, error);
}

bool get_file_type_checked(const OktFileSpec* spec, uint32_t* type)
{
    int16_t file = 0;
    // Only a failure to open is told to the user; if the type lookup after it fails, the caller
    // just gets false.
    if (!open_for_reading(spec, &file))
        return false;
    (void)OktFSClose(file);
    return file_type_of_spec(spec, type);
}

int16_t write_document_file(DocumentRecord* document, bool format_extra, bool interactive)
{
    const int16_t kind = document->save_format;
    if (kind < 1 || kind > kFileKindCount)
        return -1;
    if (interactive) {
        const bool has_layers = !list_is_empty(&document->floaters);
        // Native and Photoshop files keep layers, but only native keeps mosaic tiles. A Photoshop
        // save can therefore ask about tiles alone, while a TIFF save of a document with both asks
        // twice. Answer 2 to either question stops the save before the writer is called.
        if (kind != kFileKindNative && kind != kFileKindPhotoshop && has_layers &&
            stop_alert_message_146(kLosesLayersText) == 2)
            return -1;
        if (kind != kFileKindNative && !list_is_empty(&document->mosaic_tiles) &&
            stop_alert_message_146(kLosesMosaicText) == 2)
            return -1;
    }
    show_watch_cursor();
    const int16_t result = write_by_kind(kind, document, format_extra, interactive);
    // A cancelled or failed write must not store a preview, so only result 0 gets here.
    if (result == 0 && interactive)
        store_document_preview(document);
    return result;
}

bool probe_document_file(int16_t kind, int16_t file, int16_t* height, int16_t* width)
{
    // The caller opened the file and still has to close it. EPS and unknown kinds fall to the
    // default and leave both sizes untouched.
    switch (kind) {
    case kFileKindNative:
        return native_file_probe(file, height, width);
    case kFileKindTiff:
        return tiff_probe(file, height, width);
    case kFileKindPict:
        return pict_probe(file, height, width);
    case kFileKindPhotoshop:
        return psd_probe(file, height, width);
    case kFileKindBmp:
        return bmp_probe(file, height, width);
    case kFileKindPcx:
        return pcx_probe(file, height, width);
    case kFileKindTarga:
        return targa_probe(file, height, width);
    case kFileKindGif:
        return gif_probe(file, height, width);
    case kFileKindJpeg:
        return jpeg_probe(file, height, width);
    default:
        return false;
    }
}
