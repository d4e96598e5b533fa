// fileio/jpeg_file_document.cpp: JPEG files as documents: opening, saving
// (the composited picture, through the save's temporary output file) and
// the size probe of the open dialog.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fileio/band_claims.h"
#include "fileio/doc_writer.h"
#include "fileio/image_formats.h"
#include "fileio/image_maps.h"
#include "fileio/jpeg_file.h"
#include "fileio/jpeg_file_internal.h"
#include "layers/floater_lifecycle.h"
#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"
#include "toolkit/qz_file.h"

namespace {

constexpr int16_t kJpegMessagesList = 1;
constexpr uint32_t kJpegFileType = 0x4A504547;    // 'JPEG'
constexpr uint32_t kJpegFileCreator = 0x51575637; // 'QWV7'

void jpeg_begin_progress(int16_t title_index)
{
    uint8_t title[256] = {};
    OktGetIndString(title, kJpegMessagesList, title_index);
    progress_begin(title);
}

uint16_t jpeg_progress_fraction(int32_t done, int32_t total)
{
    return total > 0 ? uint16_t(double(done) / double(total) * 65535.0 + 0.5) : 0;
}

// Message `index` with ^1 the text given.
void jpeg_alert_with(int16_t index, const char* text)
{
    uint8_t counted[256] = {};
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, text, length);
    set_alert_param(1, counted);
    alert_message(index);
}

// Message 445: the status number, a space and the path.
void jpeg_report_unreadable(int32_t status, const char* path)
{
    char text[kJpegMaxPath + 16];
    std::snprintf(text, sizeof text, "%d %s", int(status), path);
    jpeg_alert_with(kJpegReadMessage, text);
}

// Owns the read handle and the row buffers of one open.
struct JpegOpenRun {
    JpegReadHandle* handle = nullptr;
    uint8_t* row = nullptr;
    uint32_t* pixel_row = nullptr;
    bool progress_open = false;

    ~JpegOpenRun()
    {
        OktDisposePtr(row);
        OktDisposePtr(pixel_row);
        if (progress_open)
            progress_end();
        JpegReadDestroy(handle);
    }
};

} // namespace

double jpeg_resolution_from_density(int32_t unit, int32_t density, double keep)
{
    switch (unit) {
    case 1:
        return double(density);
    case 2:
        return double(density) * 2.54;
    default:
        return keep;
    }
}

void jpeg_put_row(DocumentRecord* document, int32_t y, const void* row, bool grey, bool placing,
                  uint32_t* pixel_row)
{
    const int32_t width = document->width;
    const uint32_t* pixels = nullptr;
    if (grey) {
        const auto* bytes = static_cast<const uint8_t*>(row);
        for (int32_t x = 0; x < width; ++x)
            pixel_row[x] = uint32_t(bytes[x]) * 0x010101u;
        pixels = pixel_row;
    } else {
        // The coder fills the pad byte of its rows with 255 already: only a
        // placed picture needs its top bytes changed.
        auto* words = static_cast<uint32_t*>(const_cast<void*>(row));
        if (placing)
            for (int32_t x = 0; x < width; ++x)
                words[x] &= 0x00FFFFFFu;
        pixels = words;
    }
    (void)tile_grid_put_row(&document->color_plane, int16_t(y), 0, int16_t(width), pixels);
}

DocumentRecord* jpeg_read_path_document(const char* path, bool revert_into_front, bool placing)
{
    if (!tile_cache_make_room(kJpegRoomBytes)) {
        alert_message(kJpegNoMemoryMessage);
        return nullptr;
    }
    JpegOpenRun run;
    run.handle = JpegReadCreate(path);
    if (run.handle == nullptr) {
        alert_message(kJpegNoMemoryMessage);
        return nullptr;
    }
    if (const int32_t status = jpeg_read_status(run.handle); status != kJpegStatusReady) {
        jpeg_report_unreadable(status, path);
        return nullptr;
    }
    const int32_t space = jpeg_read_color_space(run.handle);
    if (space != kJpegColorGrey && space != kJpegColorRGB && space != kJpegColorYCbCr) {
        alert_message(kJpegColorSpaceMessage);
        return nullptr;
    }
    const bool grey = space == kJpegColorGrey;
    const auto height = int16_t(jpeg_read_height(run.handle));
    const auto width = int16_t(jpeg_read_width(run.handle));
    // The document comes before the row buffers: when it cannot be had, the
    // rows are never asked for.
    DocumentRecord* document = revert_into_front
                                   ? picture_reset_size(height, width, 1)
                                   : picture_new_default(height, width, nullptr, 0xFFFFFFFFu, 1);
    if (document == nullptr) {
        if (!revert_into_front) // picture_reset_size has told the user
            alert_message(kJpegDocumentMessage);
        return nullptr;
    }
    run.row = reinterpret_cast<uint8_t*>(OktNewPtrClear(jpeg_read_row_bytes(run.handle)));
    if (grey && run.row != nullptr)
        run.pixel_row = reinterpret_cast<uint32_t*>(OktNewPtrClear(int32_t(width) * 4));
    if (run.row == nullptr || (grey && run.pixel_row == nullptr)) {
        if (!revert_into_front)
            picture_release(document);
        alert_message(kJpegNoMemoryMessage);
        return nullptr;
    }
    jpeg_begin_progress(kJpegOpenProgressString);
    run.progress_open = true;
    BandClaims claims(&document->color_plane, width, height);
    for (int32_t y = 0; y < height; ++y) {
        (void)progress_update(jpeg_progress_fraction(y, height), 0);
        claims.before_row(y);
        if (JpegReadScanline(run.handle, run.row) != 0) {
            claims.stop_at(y);
            // The front document stays on screen, whatever it holds now.
            if (!revert_into_front)
                picture_release(document);
            jpeg_report_unreadable(jpeg_read_status(run.handle), path);
            return nullptr;
        }
        jpeg_put_row(document, y, run.row, grey, placing, run.pixel_row);
    }
    document->resolution = float(jpeg_resolution_from_density(
        jpeg_read_density_unit(run.handle), jpeg_read_density(run.handle), document->resolution));
    return document;
}

DocumentRecord* jpeg_read_document(int16_t, const OktFileSpec* spec, bool revert_into_front, bool placing)
{
    char path[kJpegMaxPath + 1] = {};
    if (spec == nullptr || fsspec_to_path(spec, path, sizeof path) != 0) {
        jpeg_report_unreadable(kJpegStatusNoFile, "");
        return nullptr;
    }
    return jpeg_read_path_document(path, revert_into_front, placing);
}

bool jpeg_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    if (!tile_cache_make_room(kJpegRoomBytes))
        return false;
    int32_t h = 0, w = 0;
    if (!jpeg_probe_ref(ref_num, &h, &w))
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

// ---- saving --------------------------------------------------------------------

namespace {

// The image maps the options asked for, after a good save: the first map
// writer's failure code, or 0.
int16_t jpeg_write_image_maps(DocumentRecord* document, const JpegExportOptions& options)
{
    int16_t failure = 0;
    if (options.ncsa_map != 0)
        failure = write_ncsa_image_map(document);
    if (failure == 0 && options.cern_map != 0)
        failure = write_cern_image_map(document);
    if (failure == 0 && options.client_side_map != 0)
        failure = write_html_image_map(document);
    return failure;
}

// Owns what one save holds: the file object, the write handle, the row.
struct JpegSaveRun {
    IQZFile* file = nullptr;
    JpegWriteHandle* handle = nullptr;
    uint32_t* row = nullptr;
    bool progress_open = false;
    bool pool = false;

    ~JpegSaveRun()
    {
        if (progress_open)
            progress_end();
        (void)JpegWriteDestroy(handle);
        if (file != nullptr)
            file->Release();
        OktDisposePtr(row);
        discard_output_file(); // nothing once committed
        if (pool)
            free_io_buffer_pool();
    }
};

// Writes the composited rows into the open output file: 0, or the message
// of the failure.
int16_t jpeg_write_rows(DocumentRecord* document, JpegSaveRun& run, const JpegExportOptions& options)
{
    run.file = jpeg_new_output_file_object();
    if (run.file == nullptr)
        return kJpegNoMemoryMessage;
    const int32_t width = document->width, height = document->height;
    run.handle = JpegWriteCreate(run.file, width, height, 3, kJpegColorRGB, options.progressive,
                                 options.quality, options.smoothing, int32_t(document->resolution));
    if (run.handle == nullptr || jpeg_write_status(run.handle) != kJpegStatusReady)
        return kJpegWriteMessage;
    run.row = reinterpret_cast<uint32_t*>(OktNewPtrClear(width * 4));
    if (run.row == nullptr)
        return kJpegNoMemoryMessage;
    jpeg_begin_progress(kJpegSaveProgressString);
    run.progress_open = true;
    for (int32_t y = 0; y < height; ++y) {
        (void)progress_update(jpeg_progress_fraction(y, height), 0);
        composite_row(document, int16_t(y), 0, int16_t(width), run.row, 0);
        if (JpegWriteScanline(run.handle, run.row) != 0)
            return kJpegWriteMessage;
    }
    progress_end();
    run.progress_open = false;
    return 0;
}

} // namespace

int16_t jpeg_write_document(DocumentRecord* document, bool interactive)
{
    if (document == nullptr)
        return kJpegSaveFailedEarly;
    if (!tile_cache_make_room(kJpegRoomBytes)) {
        alert_message(kJpegNoMemoryMessage);
        return kJpegSaveFailedEarly;
    }
    JpegExportOptions& options = jpeg_export_options();
    if (interactive &&
        !jpeg_options_dialog(&options.ncsa_map, &options.cern_map, &options.client_side_map, document))
        return kJpegSaveFailed;
    // The file is made new as a temporary file beside the document; the old
    // file stays whole until the commit.
    if (!create_output_file(document, int32_t(document->width) * document->height / 4, kJpegFileType,
                            kJpegFileCreator))
        return kJpegSaveFailedEarly;
    JpegSaveRun run;
    if (!alloc_io_buffer_pool(0)) {
        alert_message(kJpegNoMemoryMessage);
        return kJpegSaveFailedEarly;
    }
    run.pool = true;
    output_file()->BeginWrite(0, 1);
    composite_reset_row_cache();
    const int16_t message = jpeg_write_rows(document, run, options);
    composite_end();
    if (message != 0) {
        alert_message(message);
        return kJpegSaveFailed;
    }
    // A file the disk or a size limit stops takes the compression's last
    // bytes only now: it could not be written, which no warning says.
    if (!jpeg_write_finish(run.handle)) {
        alert_message(kJpegWriteMessage);
        return kJpegSaveFailed;
    }
    const int32_t status = jpeg_write_status(run.handle);
    const bool warned = JpegWriteDestroy(run.handle);
    run.handle = nullptr;
    if (warned) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(status));
        jpeg_alert_with(kJpegWarningsMessage, text);
        return kJpegSaveFailed;
    }
    if (!commit_output_file()) {
        alert_message(kJpegWriteMessage);
        return kJpegSaveFailed;
    }
    return jpeg_write_image_maps(document, options);
}
