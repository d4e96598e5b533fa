// fileio/jpeg_file.cpp: the six exported JPEG service functions over the IJG
// library, the export options, and the brush library's JPEG images.
//
// The library's error exit long-jumps to the setjmp of the service function
// that called into it. Those functions, and the library callbacks between
// them and the jump (the destination, the progress monitor, the message
// hooks), keep no object with a destructor alive: the jump would skip it.
// Whatever must outlive a jump lives in the handle.
#include "fileio/jpeg_file.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "fileio/doc_writer.h"
#include "fileio/jpeg_file_internal.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "platform/plat_file.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"
#include "toolkit/qz_file.h"

// The library's standard error manager followed by the jump context its
// error exit returns to.
struct JpegErrorRecord {
    // Must stay the first member: the library knows only the address of this manager, and
    // jpeg_jump_to_caller casts info->err back to the whole record to reach the jump context.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// One file being read. JpegReadCreate allocates it zeroed and writes status only on failure, so
// the ready status depends on being the zero value. The library records sit inside it by value,
// which keeps them valid after a jump and lets JpegReadDestroy clean up from any stage.
struct JpegReadHandle {
    int32_t output_width;
    int32_t output_height;
    int32_t row_bytes;
    int32_t components;
    FILE* file;
    int32_t status;
    int32_t unused;
    jpeg_decompress_struct info;
    JpegErrorRecord error;
    jpeg_progress_mgr progress; // refuses files of too many scans
    int32_t created;            // the decompression exists
};

// One file being written, zeroed at creation like the read handle. The finished and finish_failed
// fields remember the outcome of the one attempt to finish, so that jpeg_write_finish can be
// called again and JpegWriteDestroy can still report a failure.
struct JpegWriteHandle {
    int32_t output_width;
    int32_t output_height;
    int32_t row_bytes;
    int32_t components;
    IQZFile* file; // the caller's
    int32_t status;
    int32_t unused;
    jpeg_compress_struct info;
    JpegErrorRecord error;
    int32_t created;
    int32_t finished;      // every byte went to the file
    int32_t finish_failed; // the compression could not be finished
};

namespace {

// The most memory the library may take for one image (a large progressive
// file keeps every coefficient); beyond it the file is refused, never paged.
constexpr long kJpegLibraryMemory = 768L << 20;

[[noreturn]] void jpeg_jump_to_caller(j_common_ptr info)
{
    // The library requires its error exit not to return. The jump is valid only while the function
    // that last called setjmp on this record is still running, which is why each entry point sets
    // it anew.
    longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

// Reading: a warning (corrupt data, a premature end, extra bytes) stops the
// file like an error; trace messages are dropped.
void jpeg_refuse_warnings(j_common_ptr info, int level)
{
    if (level < 0)
        jpeg_jump_to_caller(info);
}

// Writing: warnings are counted for JpegWriteDestroy, never printed.
void jpeg_count_warnings(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

// Replaces the library's default output, which prints to stderr.
void jpeg_quiet_output(j_common_ptr) {}

// Fills the table with the library's defaults first and then replaces three hooks; the other order
// would lose them. Filling also zeroes num_warnings, from which jpeg_count_warnings counts up.
void jpeg_install_errors(JpegErrorRecord& error, bool reading)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_jump_to_caller;
    error.manager.emit_message = reading ? jpeg_refuse_warnings : jpeg_count_warnings;
    error.manager.output_message = jpeg_quiet_output;
}

void jpeg_limit_scans(j_common_ptr info)
{
    // The library calls this monitor repeatedly while it decodes. The is_decompressor test must
    // come before the cast, since the common record may belong to a compressor. The error code
    // given here reaches nobody: the exit hook jumps without looking at it, and the caller sees a
    // library error.
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kJpegMaxScans)
        ERREXIT(info, JERR_NOT_COMPILED);
}

// Shared by the reader and the probes, so both refuse the same sides. JDIMENSION is unsigned,
// hence the limit is converted before comparing.
bool jpeg_side_ok(JDIMENSION side)
{
    return side >= 1 && side <= JDIMENSION(kJpegMaxDocumentSide);
}

// The destination: 64 KB from the library's image pool, written through the
// file object whenever it fills and once more at the end.
struct JpegFileDestination {
    // First member, because info->dest points here and jpeg_destination_of casts it back to the
    // whole destination.
    jpeg_destination_mgr manager;
    IQZFile* file;
    JOCTET* buffer;
};

JpegFileDestination& jpeg_destination_of(j_compress_ptr info)
{
    return *reinterpret_cast<JpegFileDestination*>(info->dest);
}

// Called by the library from jpeg_start_compress. The buffer comes from the image pool, so the
// library frees it with the image and a jump needs no cleanup here.
void jpeg_destination_start(j_compress_ptr info)
{
    JpegFileDestination& d = jpeg_destination_of(info);
    d.buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kJpegDestinationBytes));
    d.manager.next_output_byte = d.buffer;
    d.manager.free_in_buffer = kJpegDestinationBytes;
}

// Writes the first count bytes of the buffer. A short write is treated like an error, and a count
// of zero skips the call, which happens when the data ended exactly on a full buffer.
void jpeg_destination_put(j_compress_ptr info, size_t count)
{
    JpegFileDestination& d = jpeg_destination_of(info);
    uint32_t written = 0;
    if (count > 0 && (d.file->Write(d.buffer, uint32_t(count), &written) != kQZNoError || written != count))
        ERREXIT(info, JERR_FILE_WRITE);
}

// By the library's rule, this call means the whole buffer is to be written, whatever
// next_output_byte and free_in_buffer say at that moment. Both must then be reset. TRUE tells the
// library to go on; FALSE would suspend the compression.
boolean jpeg_destination_full(j_compress_ptr info)
{
    jpeg_destination_put(info, kJpegDestinationBytes);
    JpegFileDestination& d = jpeg_destination_of(info);
    d.manager.next_output_byte = d.buffer;
    d.manager.free_in_buffer = kJpegDestinationBytes;
    return TRUE;
}

void jpeg_destination_end(j_compress_ptr info)
{
    JpegFileDestination& d = jpeg_destination_of(info);
    // Only the used part is left to write: with 65000 of the 65536 bytes still free, 536 go out.
    // The flush that follows makes a late write error surface inside jpeg_finish_compress, where
    // jpeg_write_finish can catch it.
    jpeg_destination_put(info, kJpegDestinationBytes - d.manager.free_in_buffer);
    if (d.file->Flush() != kQZNoError)
        ERREXIT(info, JERR_FILE_WRITE);
}

// The destination comes from the permanent pool, which lasts until jpeg_destroy_compress, so this
// must run after jpeg_create_compress has set up the memory manager. Pool memory is not cleared;
// the two output fields stay unset until jpeg_destination_start fills them. The file is borrowed.
void jpeg_use_file_destination(j_compress_ptr info, IQZFile* file)
{
    auto* d = static_cast<JpegFileDestination*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegFileDestination)));
    d->manager.init_destination = jpeg_destination_start;
    d->manager.empty_output_buffer = jpeg_destination_full;
    d->manager.term_destination = jpeg_destination_end;
    d->file = file;
    d->buffer = nullptr;
    info->dest = &d->manager;
}

// The single-precision value times 100 in double precision, truncated: a
// float product would round 0.65f (0.6499999762) up to exactly 65.
int32_t jpeg_percent(float fraction)
{
    // Written as a negated comparison so that a NaN gives 0 too, along with zero and negative
    // values.
    if (!(fraction > 0.0f))
        return 0;
    // 0.65f gives 64, 1.0f gives 100, and 1.5f gives 150, which is cut to 100.
    return std::min<int32_t>(int32_t(double(fraction) * 100.0), 100);
}

// Opens a file by its path in the system set (the names on disk are UTF-8)
// for binary reading; null when it cannot be opened or is a folder.
FILE* jpeg_open_for_reading(const char* path)
{
    int fd = -1;
    if (path == nullptr || plat_file_open(path, 1, fd) != 0)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    // The stream takes the descriptor over only when fdopen succeeds; otherwise it is still ours
    // to close.
    if (file == nullptr)
        (void)plat_file_close(fd);
    return file;
}

} // namespace

// ---- reading -------------------------------------------------------------------

extern "C" JpegReadHandle* JpegReadCreate(const char* path)
{
    // Null comes back only when this allocation fails. Every other outcome, a missing file
    // included, returns a handle whose status tells what happened and which the caller must pass
    // to JpegReadDestroy.
    auto* h = static_cast<JpegReadHandle*>(std::calloc(1, sizeof(JpegReadHandle)));
    if (h == nullptr)
        return nullptr;
    h->file = jpeg_open_for_reading(path);
    if (h->file == nullptr) {
        h->status = kJpegStatusNoFile;
        return h;
    }
    jpeg_install_errors(h->error, true);
    h->info.err = &h->error.manager;
    // Must precede the first library call, since creation itself can fail and jump. The second
    // return from setjmp uses only h, which has not changed since, so its value is still defined.
    if (setjmp(h->error.jump)) {
        h->status = kJpegStatusLibraryError;
        return h;
    }
    jpeg_create_decompress(&h->info);
    // Set only once creation has returned, so JpegReadDestroy calls the library only for a
    // decompressor that exists.
    h->created = 1;
    // The memory limit, the progress monitor and the source have to follow jpeg_create_decompress,
    // which clears the record except for its error manager and client data.
    h->info.mem->max_memory_to_use = kJpegLibraryMemory;
    h->progress.progress_monitor = jpeg_limit_scans;
    h->info.progress = &h->progress;
    jpeg_stdio_src(&h->info, h->file);
    // The sides are checked before jpeg_start_decompress, which allocates according to them.
    if (jpeg_read_header(&h->info, TRUE) != JPEG_HEADER_OK || !jpeg_side_ok(h->info.image_width) ||
        !jpeg_side_ok(h->info.image_height)) {
        h->status = kJpegStatusLibraryError;
        return h;
    }
    // Reading the header sets a default output space, so the choice has to come after it and
    // before the start. Grey files give one byte a pixel; RGB and YCbCr files both give four
    // bytes, blue first.
    switch (h->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        h->info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        h->info.out_color_space = JCS_EXT_BGRX;
        break;
    default:
        break; // the caller refuses the colour space before any row
    }
    // This counts the components stored in the file, not the bytes of an output pixel: a YCbCr
    // file has 3 here, while its rows take 4 bytes a pixel. For a width of 100, row_bytes is 400
    // in colour and 100 in grey.
    h->components = h->info.num_components;
    // For a file of several scans this call reads all of them before any row is available, so the
    // scan limit can stop the file here. The output sizes below are valid only after it.
    jpeg_start_decompress(&h->info);
    h->output_width = int32_t(h->info.output_width);
    h->output_height = int32_t(h->info.output_height);
    h->row_bytes = int32_t(h->info.output_components) * h->output_width;
    return h;
}

extern "C" int32_t JpegReadScanline(JpegReadHandle* h, void* row)
{
    // Answers 1 for a handle that failed earlier and for a call past the last row. Without the row
    // test the library would raise its too-much-data warning, which jumps here and would mark a
    // good handle as failed.
    if (h == nullptr || row == nullptr || h->status != kJpegStatusReady || h->created == 0 ||
        h->info.output_scanline >= h->info.output_height)
        return 1;
    // The context set in JpegReadCreate ended when that function returned, so a new one is needed
    // before the library is called.
    if (setjmp(h->error.jump)) {
        h->status = kJpegStatusLibraryError;
        return 1;
    }
    JSAMPROW rows[1] = {static_cast<JSAMPROW>(row)};
    // The row must have room for row_bytes bytes. Exactly one decoded row counts as success.
    return jpeg_read_scanlines(&h->info, rows, 1) == 1 ? 0 : 1;
}

extern "C" void JpegReadDestroy(JpegReadHandle* h)
{
    if (h == nullptr)
        return;
    // Finishing is tried only after the last row, because the library treats an earlier finish as
    // an error. A jump out of it makes this setjmp return a second time, the condition turns
    // false, and control falls through to the destruction.
    if (h->created != 0) {
        // A finish that fails (data left unread, a damaged tail) is ignored;
        // the destruction below runs whatever happened.
        if (setjmp(h->error.jump) == 0 && h->status == kJpegStatusReady &&
            h->info.output_scanline >= h->info.output_height && h->info.output_height > 0)
            jpeg_finish_decompress(&h->info);
        // Sets the jump again, so an error during the destruction lands here and not in the
        // finishing step above, which would run it all once more.
        if (setjmp(h->error.jump) == 0)
            jpeg_destroy_decompress(&h->info);
    }
    // Closed after the decompressor is gone, since its source still refers to the stream; the
    // library does not close a stream handed to it.
    if (h->file != nullptr)
        std::fclose(h->file);
    std::free(h);
}

// A null handle is accepted here only. The getters below read through the pointer, so check for
// null first; a null handle means that memory ran out, though the status given for it is the
// no-file one.
int32_t jpeg_read_status(const JpegReadHandle* h)
{
    return h != nullptr ? h->status : kJpegStatusNoFile;
}
// Like the height and the row size, 0 until JpegReadCreate has started the decompression.
int32_t jpeg_read_width(const JpegReadHandle* h)
{
    return h->output_width;
}
int32_t jpeg_read_height(const JpegReadHandle* h)
{
    return h->output_height;
}
int32_t jpeg_read_row_bytes(const JpegReadHandle* h)
{
    return h->row_bytes;
}
int32_t jpeg_read_components(const JpegReadHandle* h)
{
    return h->components;
}
// Reports the space stored in the file, not that of the decoded rows. A handle that failed before
// its header was read still holds zero, the library's unknown space, so asking before checking the
// status is harmless.
int32_t jpeg_read_color_space(const JpegReadHandle* h)
{
    switch (h->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return kJpegColorGrey;
    case JCS_RGB:
        return kJpegColorRGB;
    case JCS_YCbCr:
        return kJpegColorYCbCr;
    case JCS_CMYK:
        return kJpegColorCMYK;
    case JCS_YCCK:
        return kJpegColorYCCK;
    default:
        return kJpegColorUnknown;
    }
}
// The unit as the header gives it: 0 means the densities are only an aspect ratio, 1 dots per
// inch, 2 dots per centimetre.
int32_t jpeg_read_density_unit(const JpegReadHandle* h)
{
    return h->info.density_unit;
}
// The horizontal value alone; a file with different vertical density is not told apart.
int32_t jpeg_read_density(const JpegReadHandle* h)
{
    return h->info.X_density;
}

// ---- writing -------------------------------------------------------------------

extern "C" JpegWriteHandle* JpegWriteCreate(IQZFile* file, int32_t width, int32_t height,
                                            int32_t input_components, int32_t color_space,
                                            int32_t progressive, float quality, float smoothing,
                                            int32_t density)
{
    auto* h = static_cast<JpegWriteHandle*>(std::calloc(1, sizeof(JpegWriteHandle)));
    if (h == nullptr)
        return nullptr;
    h->file = file;
    h->output_width = width;
    h->output_height = height;
    h->components = input_components;
    // Two combinations are accepted: one grey component, or three RGB components. The caller names
    // three for colour although each pixel of its rows takes four bytes, so a colour row 100
    // pixels wide is 400 bytes.
    const bool grey = input_components == 1 && color_space == kJpegColorGrey;
    const bool colour = input_components == 3 && color_space == kJpegColorRGB;
    h->row_bytes = grey ? width : width * 4;
    jpeg_install_errors(h->error, false);
    h->info.err = &h->error.manager;
    if (setjmp(h->error.jump)) {
        h->status = kJpegStatusLibraryError;
        return h;
    }
    jpeg_create_compress(&h->info);
    h->created = 1;
    // Bad arguments are raised as a library error after the jump is set, so they end like any
    // other failure: the caller gets a handle with an error status and still has to destroy it.
    if (file == nullptr || !(grey || colour) || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        ERREXIT(&h->info, JERR_BAD_IN_COLORSPACE);
    jpeg_use_file_destination(&h->info, file);
    h->info.image_width = JDIMENSION(width);
    h->info.image_height = JDIMENSION(height);
    // Colour rows are the system's 4-byte pixels, blue first.
    h->info.input_components = grey ? 1 : 4;
    h->info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    // Needs the input colour space set above and resets the remaining parameters, so the quality,
    // smoothing, density and progression must be set after it.
    jpeg_set_defaults(&h->info);
    // TRUE keeps the quantization tables within the 8-bit values that baseline JPEG allows.
    jpeg_set_quality(&h->info, jpeg_library_quality(quality), TRUE);
    h->info.smoothing_factor = jpeg_percent(smoothing);
    h->info.dct_method = JDCT_FLOAT;
    // Optimized Huffman tables need a pass over the whole image first, so the library holds the
    // coefficients and writes most of the file only when the compression is finished. A full disk
    // therefore often shows up in jpeg_write_finish and not in JpegWriteScanline.
    h->info.optimize_coding = TRUE;
    h->info.density_unit = 1;
    // The file stores each density in 16 bits: 0 becomes 1, and 70000 becomes 65535 instead of
    // wrapping.
    const int32_t dots = std::clamp(density, 1, 65535);
    h->info.X_density = UINT16(dots);
    h->info.Y_density = UINT16(dots);
    // Builds its scan script from the component count that jpeg_set_defaults has chosen, and must
    // be in place before the start.
    if (progressive != 0)
        jpeg_simple_progression(&h->info);
    jpeg_start_compress(&h->info, TRUE);
    return h;
}

extern "C" int32_t JpegWriteScanline(JpegWriteHandle* h, const void* row)
{
    // As in reading, a failed handle or a row past the last is refused with 1. Rows go in from the
    // top, one a call, with row_bytes bytes each.
    if (h == nullptr || row == nullptr || h->status != kJpegStatusReady || h->created == 0 ||
        h->info.next_scanline >= h->info.image_height)
        return 1;
    if (setjmp(h->error.jump)) {
        h->status = kJpegStatusLibraryError;
        return 1;
    }
    // The library only reads the row; its prototype lacks the const.
    JSAMPROW rows[1] = {static_cast<JSAMPROW>(const_cast<void*>(row))};
    return jpeg_write_scanlines(&h->info, rows, 1) == 1 ? 0 : 1;
}

// Finishes at most once and answers whether every byte reached the file. A caller may use it to
// learn the outcome before destroying the handle; JpegWriteDestroy calls it again and gets the
// remembered answer.
bool jpeg_write_finish(JpegWriteHandle* h)
{
    if (h == nullptr || h->created == 0)
        return false;
    if (h->finished != 0 || h->finish_failed != 0)
        return h->finished != 0;
    // Too few rows or an earlier error leaves the compression unfinished without setting
    // finish_failed. JpegWriteDestroy does not report that case by itself, so a caller must also
    // watch the results of its own JpegWriteScanline calls, as jpeg_write_brush_image does.
    if (h->status != kJpegStatusReady || h->info.next_scanline < h->info.image_height)
        return false;
    if (setjmp(h->error.jump) == 0) {
        jpeg_finish_compress(&h->info);
        h->finished = 1;
    } else {
        // Its last bytes did not reach the file (a full disk, a size limit).
        h->status = kJpegStatusLibraryError;
        h->finish_failed = 1;
    }
    return h->finished != 0;
}

extern "C" bool JpegWriteDestroy(JpegWriteHandle* h)
{
    if (h == nullptr)
        return false;
    // A compression that cannot be finished (its last bytes not written) is
    // reported with the warnings: the file is not whole.
    if (h->created != 0) {
        (void)jpeg_write_finish(h);
        // The context set inside jpeg_write_finish ended with that call, so the destruction needs
        // its own.
        if (setjmp(h->error.jump) == 0)
            jpeg_destroy_compress(&h->info);
    }
    // Worked out before the free, since both values live in the handle. True means that the file
    // must not be trusted as whole.
    const bool warned = h->finish_failed != 0 || (h->created != 0 && h->error.manager.num_warnings > 0);
    std::free(h);
    return warned;
}

int32_t jpeg_write_status(const JpegWriteHandle* h)
{
    return h != nullptr ? h->status : kJpegStatusLibraryError;
}

// ---- probing -------------------------------------------------------------------

namespace {

// A source reading an open framework file through a small buffer.
struct JpegRefSource {
    // First member again, so that info->src can be cast back to this source.
    jpeg_source_mgr manager;
    int16_t ref_num;
    JOCTET buffer[4096];
};

// Nothing to prepare: the state comes zeroed, so the buffer counts as empty and the library's
// first read calls the fill function.
void jpeg_ref_source_start(j_decompress_ptr) {}

boolean jpeg_ref_source_fill(j_decompress_ptr info)
{
    auto* s = reinterpret_cast<JpegRefSource*>(info->src);
    int32_t count = int32_t(sizeof s->buffer);
    const OktErr err = OktFSRead(s->ref_num, &count, s->buffer);
    // An end of file that still delivered bytes is accepted, as the last part of a file seldom
    // fills the buffer. No bytes at all is an error, where the library's own stdio source would
    // supply an artificial end marker with a warning.
    if ((err != kOktNoErr && err != kOktEndOfFile) || count <= 0)
        ERREXIT(info, JERR_INPUT_EOF);
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = size_t(count);
    return TRUE;
}

void jpeg_ref_source_skip(j_decompress_ptr info, long count)
{
    auto* s = reinterpret_cast<JpegRefSource*>(info->src);
    // A skip may run past the buffer, so it goes on through refills. With 1000 bytes buffered and
    // 6000 to skip, it takes 1000, then a full 4096, then 904 of the next fill. A file that ends
    // first leaves through the fill function's error. A count of zero or less does nothing.
    while (count > 0) {
        if (s->manager.bytes_in_buffer == 0)
            (void)jpeg_ref_source_fill(info);
        const size_t step = std::min(size_t(count), s->manager.bytes_in_buffer);
        s->manager.next_input_byte += step;
        s->manager.bytes_in_buffer -= step;
        count -= long(step);
    }
}

void jpeg_ref_source_end(j_decompress_ptr) {}

// Kept on the heap and zeroed, so that it survives a jump; file being null selects the framework
// reference as the source.
struct JpegProbeState {
    jpeg_decompress_struct info;
    JpegErrorRecord error;
    JpegRefSource source;
    FILE* file;
    int32_t created;
};

// Reads the header from the state's file or framework reference.
bool jpeg_probe_header(JpegProbeState* s, int32_t* height, int32_t* width)
{
    jpeg_install_errors(s->error, true);
    s->info.err = &s->error.manager;
    if (setjmp(s->error.jump))
        return false;
    jpeg_create_decompress(&s->info);
    s->created = 1;
    if (s->file != nullptr) {
        jpeg_stdio_src(&s->info, s->file);
    } else {
        s->source.manager.init_source = jpeg_ref_source_start;
        s->source.manager.fill_input_buffer = jpeg_ref_source_fill;
        s->source.manager.skip_input_data = jpeg_ref_source_skip;
        s->source.manager.resync_to_restart = jpeg_resync_to_restart;
        s->source.manager.term_source = jpeg_ref_source_end;
        s->info.src = &s->source.manager;
    }
    // Stops after the header: no decompression is started, so no row memory is needed. The colour
    // space is not looked at, so a CMYK file passes the probe although the brush reader refuses
    // it.
    if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK || !jpeg_side_ok(s->info.image_width) ||
        !jpeg_side_ok(s->info.image_height))
        return false;
    *height = int32_t(s->info.image_height);
    *width = int32_t(s->info.image_width);
    return true;
}

bool jpeg_probe_with(JpegProbeState* s, int32_t* height, int32_t* width)
{
    int32_t h = 0, w = 0;
    const bool ok = jpeg_probe_header(s, &h, &w);
    // Runs whether or not the header was good, with a fresh jump, because the one set in
    // jpeg_probe_header ended when it returned.
    if (s->created != 0 && setjmp(s->error.jump) == 0)
        jpeg_destroy_decompress(&s->info);
    if (ok) {
        *height = h;
        *width = w;
    }
    return ok;
}

} // namespace

bool jpeg_probe_ref(int16_t ref_num, int32_t* height, int32_t* width)
{
    auto* s = static_cast<JpegProbeState*>(std::calloc(1, sizeof(JpegProbeState)));
    if (s == nullptr)
        return false;
    s->source.ref_num = ref_num;
    // Reads from the start of the file whatever the current position was, and leaves the position
    // where the buffered reading stopped; it is not put back.
    const bool ok = OktSetFPos(ref_num, kOktFromStart, 0) == kOktNoErr && jpeg_probe_with(s, height, width);
    std::free(s);
    return ok;
}

// The outputs are written only on success. The stream is closed after jpeg_probe_with has
// destroyed the decompressor that read from it.
bool jpeg_probe_file(const char* path, int32_t* height, int32_t* width)
{
    FILE* file = jpeg_open_for_reading(path);
    if (file == nullptr)
        return false;
    auto* s = static_cast<JpegProbeState*>(std::calloc(1, sizeof(JpegProbeState)));
    bool ok = false;
    if (s != nullptr) {
        s->file = file;
        ok = jpeg_probe_with(s, height, width);
        std::free(s);
    }
    std::fclose(file);
    return ok;
}

bool jpeg_probe_path(const char* path, int16_t* height, int16_t* width)
{
    if (!tile_cache_make_room(kJpegRoomBytes))
        return false;
    // The probe works in 32 bits and the results are narrowed to 16 below. That holds only while
    // kJpegMaxDocumentSide, the limit the probe enforces, is at most 32767.
    int32_t h = 0, w = 0;
    if (!jpeg_probe_file(path, &h, &w))
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

// ---- export options -----------------------------------------------------------

JpegExportOptions& jpeg_export_options()
{
    // One set shared by the whole program, made on the first call; the reference lets callers
    // change it in place.
    static JpegExportOptions options;
    return options;
}

// Also clears the three image-map flags, so a caller who wants maps must set them after this call.
// The quality and smoothing are stored as given; jpeg_percent limits them when a file is written.
void set_jpeg_export_options(float quality, float smoothing, bool progressive)
{
    JpegExportOptions& o = jpeg_export_options();
    o.quality = quality;
    o.smoothing = smoothing;
    o.progressive = progressive ? 1 : 0;
    o.ncsa_map = 0;
    o.cern_map = 0;
    o.client_side_map = 0;
}

int32_t jpeg_library_quality(float quality)
{
    return jpeg_percent(quality);
}

int16_t jpeg_preset_item(float quality)
{
    // kJpegPresets runs from 1.0 down to 0.25 for items 3 to 6.
    for (int16_t i = 3; i >= 0; --i)
        if (kJpegPresets[i] >= quality)
            return int16_t(kJpegItemPreset100 + i);
    return kJpegItemPreset100;
}

// ---- the toolkit file objects the compressed bytes go through ------------------

namespace {

// Write and Flush go to a sink; the object names no path and refuses the rest.
class JpegSinkFile final : public TQZFile {
  public:
    explicit JpegSinkFile(PlatAtomicWriter* writer) : writer_(writer) {}

    QZResult Write(const void* buffer, uint32_t n, uint32_t* count) override
    {
        // Cleared first, so each failure below reports no bytes written.
        if (count != nullptr)
            *count = 0;
        if (buffer == nullptr)
            return kQZBadParameter;
        if (writer_ != nullptr) {
            if (writer_->write(buffer, n) != 0)
                return kQZFileSystemFailed;
        } else {
            BufferedFile* out = output_file();
            // The output file keeps its first error, so a write after a failure is refused at
            // once, and the error is looked at again after the write.
            if (out == nullptr || out->stickyError != 0)
                return kQZFileSystemFailed;
            out->Write(buffer, int32_t(n));
            if (out->stickyError != 0)
                return kQZFileSystemFailed;
            stream_output_file();
        }
        if (count != nullptr)
            *count = n;
        return kQZNoError;
    }
    QZResult Flush() override
    {
        if (writer_ != nullptr)
            return kQZNoError; // the writer's commit flushes
        BufferedFile* out = output_file();
        if (out == nullptr)
            return kQZFileSystemFailed;
        out->Flush();
        return out->stickyError == 0 ? kQZNoError : kQZFileSystemFailed;
    }
    bool IsOpen() override { return true; }

    QZResult SetPath(const TQZString&, bool) override { return kQZBadParameter; }
    QZResult SetFullPath(const TQZString&, bool) override { return kQZBadParameter; }
    QZResult SetFromFile(IQZFile*) override { return kQZBadParameter; }
    QZResult SetOpenMode(uint32_t) override { return kQZBadParameter; }
    bool Exists() override { return true; }
    QZResult RefreshInfo(TQZFileInfo&) override { return kQZBadParameter; }
    QZResult GetType(uint32_t&) override { return kQZBadParameter; }
    QZResult GetSize(uint64_t&) override { return kQZBadParameter; }
    QZResult GetPosition(uint64_t&) override { return kQZBadParameter; }
    QZResult Create() override { return kQZBadParameter; }
    QZResult Delete() override { return kQZBadParameter; }
    QZResult Open() override { return kQZNoError; }
    QZResult Close() override { return kQZNoError; }
    QZResult Rename(const TQZString&) override { return kQZBadParameter; }
    // Clears the count before refusing, so a caller that looks only at the count sees no data.
    QZResult Read(void*, uint32_t, uint32_t* count) override
    {
        if (count != nullptr)
            *count = 0;
        return kQZBadParameter;
    }
    QZResult Seek(int64_t, int32_t) override { return kQZBadParameter; }
    QZResult SetLength(uint64_t) override { return kQZBadParameter; }
    QZResult GetBaseName(TQZString&) override { return kQZBadParameter; }
    QZResult SetType(const uint32_t*) override { return kQZBadParameter; }
    QZResult SetInfo(const TQZFileInfo&) override { return kQZBadParameter; }

  private:
    // Private, so the object cannot live on the stack or be deleted directly; its holder lets it
    // go with Release.
    ~JpegSinkFile() override = default;

    PlatAtomicWriter* writer_; // null: the save's output file
};

} // namespace

IQZFile* jpeg_new_output_file_object()
{
    // Null thus means either that no output file is open or that memory ran out.
    if (output_file() == nullptr)
        return nullptr;
    return new (std::nothrow) JpegSinkFile(nullptr);
}

IQZFile* jpeg_new_replacement_file_object(PlatAtomicWriter* writer)
{
    // The writer is borrowed and must outlive its use through this object. Passing null would
    // select the save's output file instead.
    return new (std::nothrow) JpegSinkFile(writer);
}

// ---- brush-library helpers ------------------------------------------------------

namespace {

// Takes 64-bit sides so that their product cannot wrap before it is compared with the pixel limit.
bool jpeg_brush_sides_ok(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kJpegMaxSide && height <= kJpegMaxSide &&
           width * height <= kJpegMaxPixels;
}

// Writes width x height rows that `row` (y, a row of width pixels to fill)
// makes, replacing the file at `path`. 0, or 3 after message 20 or 563.
template <class MakeRow>
int32_t jpeg_write_brush_image(const char* path, int32_t width, int32_t height, MakeRow make_row)
{
    // Sets the shared export options to full quality, no smoothing and no progression; they keep
    // these values after the call.
    set_jpeg_export_options(1.0f, 0.0f, false);
    std::string utf8;
    if (path == nullptr || !plat_system_to_utf8(path, std::strlen(path), &utf8) || utf8.empty()) {
        alert_message(kJpegPathMessage);
        return kJpegWriteFailed;
    }
    if (!jpeg_brush_sides_ok(width, height)) {
        alert_message(kJpegWriteMessage);
        return kJpegWriteFailed;
    }
    PlatAtomicWriter writer;
    uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtrClear(width * 4));
    // Made only when the row exists, so the one null test below covers both allocations.
    IQZFile* file = row != nullptr ? jpeg_new_replacement_file_object(&writer) : nullptr;
    if (file == nullptr) {
        OktDisposePtr(row);
        alert_message(kJpegNoMemoryMessage);
        return kJpegWriteFailed;
    }
    bool ok = writer.open(utf8) == 0;
    JpegWriteHandle* handle = nullptr;
    if (ok) {
        const JpegExportOptions& o = jpeg_export_options();
        handle =
            JpegWriteCreate(file, width, height, 3, kJpegColorRGB, o.progressive, o.quality, o.smoothing, 72);
        ok = handle != nullptr && jpeg_write_status(handle) == kJpegStatusReady;
    }
    // Stops at the first row that fails; if opening or creation failed, no row is made at all.
    for (int32_t y = 0; ok && y < height; ++y) {
        make_row(y, row);
        ok = JpegWriteScanline(handle, row) == 0;
    }
    // Must come before the commit: destroying the handle finishes the compression and sends the
    // last bytes to the writer. It also must come before the file object is released. A null
    // handle gives false, and ok is already false then.
    const bool warned = JpegWriteDestroy(handle);
    // The commit is reached only if every row was taken and no warning was reported; otherwise the
    // writer discards what it has.
    ok = ok && !warned && writer.commit() == 0;
    if (!ok)
        writer.discard();
    file->Release();
    OktDisposePtr(row);
    if (ok)
        return kJpegWriteDone;
    alert_message(kJpegWriteMessage);
    return kJpegWriteFailed;
}

uint8_t jpeg_grey_of(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    // The weights add up to 100, so white stays 255 and the result fits a byte. The division
    // truncates: pure red gives 7650 / 100 = 76, pure green 150, pure blue 28.
    return uint8_t((green * 59 + red * 30 + blue * 11) / 100);
}

// NoBlock: the image's own block could not be had.
enum class JpegBrushRead { Done, Failed, ColorSpace, NoMemory, NoBlock };

// Reads the file at `path`; `make` (width, height) gives the element block
// to fill or null, `put` (block, y, row, grey) stores one decoded row.
template <class Make, class Put>
JpegBrushRead jpeg_read_brush_image(const char* path, int32_t& width, int32_t& height, Make make, Put put)
{
    // The brush library makes the room before it calls (make_jpeg_room).
    JpegReadHandle* handle = JpegReadCreate(path);
    if (handle == nullptr)
        return JpegBrushRead::NoMemory;
    JpegBrushRead result = JpegBrushRead::Done;
    const int32_t space = jpeg_read_color_space(handle);
    // The status comes first, because the sizes mean nothing on a failed handle. An unsupported
    // colour space is told apart from a damaged file so that it can have its own message.
    if (jpeg_read_status(handle) != kJpegStatusReady)
        result = JpegBrushRead::Failed;
    else if (space != kJpegColorGrey && space != kJpegColorRGB && space != kJpegColorYCbCr)
        result = JpegBrushRead::ColorSpace;
    else if (!jpeg_brush_sides_ok(jpeg_read_width(handle), jpeg_read_height(handle)))
        result = JpegBrushRead::Failed;
    uint8_t* row = nullptr;
    if (result == JpegBrushRead::Done) {
        // Set before make and put run: both callers pass their own variables by reference, and
        // their put uses the width as the length of a stored row.
        width = jpeg_read_width(handle);
        height = jpeg_read_height(handle);
        row = reinterpret_cast<uint8_t*>(OktNewPtrClear(jpeg_read_row_bytes(handle)));
        if (row == nullptr)
            result = JpegBrushRead::NoMemory;
        else if (!make(width, height))
            result = JpegBrushRead::NoBlock;
    }
    const bool grey = space == kJpegColorGrey;
    for (int32_t y = 0; result == JpegBrushRead::Done && y < height; ++y) {
        // A bad row ends the read with the block partly filled. The block belongs to the caller,
        // which disposes of it for any result but Done.
        if (JpegReadScanline(handle, row) != 0)
            result = JpegBrushRead::Failed;
        else
            put(y, row, grey);
    }
    OktDisposePtr(row);
    JpegReadDestroy(handle);
    return result;
}

void jpeg_report_brush_read(JpegBrushRead result, int16_t no_block_message)
{
    switch (result) {
    case JpegBrushRead::ColorSpace:
        alert_message(kJpegColorSpaceMessage);
        break;
    case JpegBrushRead::NoMemory:
        alert_message(kJpegNoMemoryMessage);
        break;
    case JpegBrushRead::NoBlock:
        alert_message(no_block_message);
        break;
    // A file that is missing, damaged or too large gives no message here; the caller learns of it
    // from the null result.
    case JpegBrushRead::Done:
    case JpegBrushRead::Failed:
        break;
    }
}

} // namespace

int32_t jpeg_write_grey_file(const char* path, int32_t width, int32_t height, const uint8_t* grey)
{
    if (grey == nullptr) {
        alert_message(kJpegWriteMessage);
        return kJpegWriteFailed;
    }
    return jpeg_write_brush_image(path, width, height, [&](int32_t y, uint32_t* row) {
        const uint8_t* from = grey + size_t(y) * size_t(width);
        // Repeats the grey value in all four bytes: 0x80 becomes 0x80808080. The library ignores
        // the fourth byte.
        for (int32_t x = 0; x < width; ++x)
            row[x] = uint32_t(from[x]) * 0x01010101u;
    });
}

int32_t jpeg_write_pixel_file(const char* path, int32_t width, int32_t height, const uint32_t* pixels)
{
    if (pixels == nullptr) {
        alert_message(kJpegWriteMessage);
        return kJpegWriteFailed;
    }
    return jpeg_write_brush_image(path, width, height, [&](int32_t y, uint32_t* row) {
        std::memcpy(row, pixels + size_t(y) * size_t(width), size_t(width) * 4);
    });
}

uint32_t* jpeg_read_pixel_file(const char* path, int32_t* height, int32_t* width, uint32_t** pixels,
                               bool report)
{
    int32_t w = 0, h = 0;
    uint32_t* block = nullptr;
    const auto make = [&](int32_t image_width, int32_t image_height) {
        // The sides have already passed jpeg_brush_sides_ok when this runs.
        block = reinterpret_cast<uint32_t*>(OktNewPtr(image_width * image_height * 4));
        return block != nullptr;
    };
    const auto put = [&](int32_t y, const uint8_t* row, bool grey) {
        uint32_t* to = block + size_t(y) * size_t(w);
        if (grey) {
            for (int32_t x = 0; x < w; ++x)
                to[x] = uint32_t(row[x]) * 0x010101u;
        } else {
            const auto* words = reinterpret_cast<const uint32_t*>(row);
            // The fourth byte of a decoded pixel is filler, so it is masked off to give
            // 0x00RRGGBB, the same form as the grey branch, where 0x80 becomes 0x00808080.
            for (int32_t x = 0; x < w; ++x)
                to[x] = words[x] & 0xFFFFFFu;
        }
    };
    const JpegBrushRead result = jpeg_read_brush_image(path, w, h, make, put);
    // On failure the block is freed here and the caller's outputs stay untouched. On success the
    // block becomes the caller's, and pixels, when given, receives the same pointer as the result,
    // not a second copy.
    if (result != JpegBrushRead::Done) {
        OktDisposePtr(block);
        if (report)
            jpeg_report_brush_read(result, kJpegNoMemoryMessage);
        return nullptr;
    }
    *height = h;
    *width = w;
    if (pixels != nullptr)
        *pixels = block;
    return block;
}

OktHandle jpeg_read_grey_file(const char* path, int32_t* height, int32_t* width, OktHandle* handle)
{
    int32_t w = 0, h = 0;
    OktHandle grey = nullptr;
    const auto make = [&](int32_t image_width, int32_t image_height) {
        grey = OktNewHandle(image_width * image_height);
        return grey != nullptr;
    };
    const auto put = [&](int32_t y, const uint8_t* row, bool is_grey) {
        // The handle is dereferenced anew for each row, so no address of the block is kept across
        // the reading of a scanline.
        auto* to = reinterpret_cast<uint8_t*>(*grey) + size_t(y) * size_t(w);
        if (is_grey) {
            std::memcpy(to, row, size_t(w));
        } else {
            const auto* words = reinterpret_cast<const uint32_t*>(row);
            for (int32_t x = 0; x < w; ++x)
                to[x] = jpeg_grey_of(words[x]);
        }
    };
    const JpegBrushRead result = jpeg_read_brush_image(path, w, h, make, put);
    if (result != JpegBrushRead::Done) {
        OktDisposeHandle(grey);
        // The grey block is the pixel handle: its failure is message 73.
        jpeg_report_brush_read(result, kJpegDocumentMessage);
        return nullptr;
    }
    *height = h;
    *width = w;
    // The same handle as the result, now owned by the caller; it must be disposed of once.
    if (handle != nullptr)
        *handle = grey;
    return grey;
}
