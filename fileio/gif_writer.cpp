// Saving the composited picture as a GIF file, and frames as an animated GIF.
#include "fileio/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "brush/brush_state.h"
#include "color/color_set_file.h"
#include "fileio/color_quantizer.h"
#include "fileio/doc_writer.h"
#include "fileio/gif_options.h"
#include "fileio/image_formats.h"
#include "fileio/image_maps.h"
#include "layers/row_compositor.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"

namespace {

// Turns composited pixels into GIF files: a palette and its inverse table are built first, then
// each row is composited, mapped to palette indices, LZW-encoded and cut into sub-blocks. A
// GifSaveRun carries the buffers and tables through these steps and releases them on every return.
// Output goes to a temporary file that replaces the old one only when gif_close_run commits it.
// The histogram, encoder, ditherer and row compositor are used without a handle, so their begin
// and end calls must stay paired. Still pictures and animations share the run and the row writer,
// and differ in palette source and framing blocks.
constexpr int32_t kGifWriteRoomNeeded = 200000;
constexpr int32_t kGifInverseStartBytes = 20000;
constexpr int32_t kGifSubBlock = 255;
// Palette building takes the first quarter of the 65536-step progress range; gif_write_rows
// spreads its rows over the other three quarters.
constexpr uint16_t kGifPaletteProgressEnd = 16384;

// ---- palettes --------------------------------------------------------------------

uint16_t gif_channel16(uint32_t rgb, int shift)
{
    // Multiplying by 0x101 repeats the byte in both halves, so 0xFF becomes 0xFFFF and 0xAB
    // becomes 0xABAB. write_gif_header gets the exact byte back from the high half.
    return uint16_t(((rgb >> shift) & 0xFF) * 0x101);
}

void gif_set_entry(OktColorTableHandle table, int16_t index, uint32_t rgb)
{
    OktColorSpec& spec = (*table)->ctTable[index];
    spec.value = uint16_t(index);
    spec.rgb = OktRGBColor{gif_channel16(rgb, 16), gif_channel16(rgb, 8), gif_channel16(rgb, 0)};
}

// The two tables of a palette being built; freed unless kept.
struct GifPaletteTables {
    // Both handles belong to this struct until finish() succeeds, so a builder may return early at
    // any point without freeing them itself.
    OktColorTableHandle table = nullptr;
    OktHandle inverse = nullptr;
    ~GifPaletteTables()
    {
        OktDisposeHandle(reinterpret_cast<OktHandle>(table));
        OktDisposeHandle(inverse);
    }
    bool make(int16_t count)
    {
        // Either allocation may fail alone; the destructor then frees the other one.
        table = OktNewColorTable(count);
        inverse = OktNewHandle(kGifInverseStartBytes);
        return table != nullptr && inverse != nullptr;
    }
    // With transparency the last entry gets the transparent colour and the
    // inverse table is built over the others only, so that an opaque pixel
    // of that colour never becomes transparent.
    int16_t finish(int16_t count, const GifPaletteChoice& choice, OktColorTableHandle* out_table,
                   OktHandle* out_inverse)
    {
        bool built = true;
        // ctSize is the index of the last entry, not the count. With 256 colours it drops to 254
        // while the inverse table is built, which hides entry 255, then returns to 255 whether or
        // not the build worked, because write_gif_header writes ctSize + 1 entries.
        if (choice.transparency) {
            gif_set_entry(table, int16_t(count - 1), choice.transparent_color);
            (*table)->ctSize = int16_t(count - 2);
            built = make_inverse_table(table, inverse, choice.histogram_bits);
            (*table)->ctSize = int16_t(count - 1);
        } else {
            built = make_inverse_table(table, inverse, choice.histogram_bits);
        }
        // On failure the caller's handles are left untouched and the tables stay here for the
        // destructor.
        if (!built)
            return -1;
        *out_table = table;
        *out_inverse = inverse;
        // Ownership has passed to the caller; without these nulls the destructor would free tables
        // still in use.
        table = nullptr;
        inverse = nullptr;
        return 0;
    }
};

bool gif_palette_count_ok(int16_t count, const GifPaletteChoice& choice)
{
    // Up to 256 colours an index fits in one byte, and with at least 2 there is still one opaque
    // entry left when transparency takes the last.
    return count >= 2 && count <= 256 && choice.histogram_bits >= kQuantizerMinBits &&
           choice.histogram_bits <= kQuantizerMaxBits;
}

// Colours the median cut gives: one fewer with transparency.
int16_t gif_cut_count(int16_t count, const GifPaletteChoice& choice)
{
    // The entry left out is the last one, which finish() fills with the transparent colour: 16
    // colours give a cut of 15.
    return int16_t(choice.transparency ? count - 1 : count);
}

// Median cut over every composited row of the picture, or of every frame
// the source reads into it.
int16_t gif_palette_by_median_cut(DocumentRecord* picture, const GifFrameSource* frames, int16_t count,
                                  const GifPaletteChoice& choice, OktColorTableHandle* table,
                                  OktHandle* inverse)
{
    if (picture == nullptr || !gif_palette_count_ok(count, choice) || picture->width <= 0 ||
        picture->height <= 0)
        return -1;
    GifPaletteTables tables;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(picture->width) + 16]);
    // histogram_alloc stands last in the chain, so a failed table or row buffer returns with no
    // histogram left to free.
    if (!tables.make(count) || !row || !histogram_alloc(choice.histogram_bits))
        return -1;
    // Without a frame source there is a single pass over the picture as it stands.
    const int32_t passes = frames != nullptr ? frames->frame_count : 1;
    for (int32_t frame = 0; frame < passes; ++frame) {
        // A frame that cannot be read adds no pixels, and gif_write_frames skips such frames too.
        // Reading replaces the picture's contents, hence the row cache reset before the rows are
        // composited.
        if (frames != nullptr && !frames->read_frame(frames->context, frame, picture))
            continue;
        (void)composite_reset_row_cache();
        for (int16_t y = 0; y < picture->height; ++y) {
            composite_row(picture, y, 0, picture->width, row.get(), 0);
            histogram_add_pixels(row.get(), picture->width, choice.histogram_bits);
            (void)progress_update(uint16_t(int32_t(y) * kGifPaletteProgressEnd / picture->height), 0);
        }
        composite_end();
    }
    // The cut needs the histogram of all passes, so it runs once after the loop. The histogram is
    // freed before the result is tested, which covers success and failure alike.
    const bool built =
        build_color_table(tables.table, 0, gif_cut_count(count, choice), choice.histogram_bits);
    histogram_free();
    if (!built)
        return -1;
    return tables.finish(count, choice, table, inverse);
}

// ---- the save ---------------------------------------------------------------------

class GifWriteProgress {
  public:
    // Ties the progress report to a scope. The save functions declare it after their GifSaveRun,
    // so it closes before the run's destructor discards files and frees buffers.
    GifWriteProgress()
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, kStringGifWriting);
        progress_begin(title);
    }
    ~GifWriteProgress() { progress_end(); }
    // A copy would call progress_end a second time for one progress_begin.
    GifWriteProgress(const GifWriteProgress&) = delete;
    GifWriteProgress& operator=(const GifWriteProgress&) = delete;
};

// Everything one save holds, freed on every way out.
struct GifSaveRun {
    // Borrowed from the caller and not freed by the run; for an animation, each frame is read into
    // this same picture.
    DocumentRecord* document = nullptr;
    int16_t width = 0, height = 0;
    // Set together by gif_begin_run and gif_open_run: count is 2 to the power of bits, and
    // min_code_size equals bits except that 1 becomes 2.
    int16_t bits = 1, count = 2, min_code_size = 2;
    OktColorTableHandle table = nullptr;
    OktHandle inverse = nullptr;
    std::unique_ptr<uint32_t[]> pixels;
    std::unique_ptr<uint8_t[]> index_row; // kGifCarryOverSymbols, then the row
    std::unique_ptr<uint8_t[]> held;      // output waiting for a full sub-block
    int32_t held_size = 0;
    // Bytes at the start of held that do not yet fill a sub-block; below 255 between rows.
    int32_t kept = 0;
    // These three flags record what was really acquired, so the destructor undoes just that after
    // a failure halfway.
    bool encoder = false;
    bool io_pool = false;
    bool output_open = false;
    // Null until gif_open_run gets it from output_file(); the run does not free it.
    BufferedFile* out = nullptr;
    GifRowMap map;
    // Rows encoded so far, over all frames of an animation. The callers set rows_total before
    // writing rows, and it must not be zero because the progress fraction divides by it.
    int64_t rows_done = 0, rows_total = 1;

    ~GifSaveRun()
    {
        // Still set here means the save did not reach gif_close_run, so the unfinished temporary
        // file is dropped.
        if (output_open)
            discard_output_file();
        if (io_pool)
            free_io_buffer_pool();
        if (encoder)
            gif_encoder_free();
        OktDisposeHandle(reinterpret_cast<OktHandle>(table));
        OktDisposeHandle(inverse);
    }

    // The symbols just before this address are the tail of earlier rows that the encoder has not
    // coded yet, so a string can run across a row boundary in contiguous memory.
    uint8_t* row_start() { return index_row.get() + kGifCarryOverSymbols; }

    bool alloc_buffers()
    {
        index_row.reset(new (std::nothrow) uint8_t[size_t(width) + kGifCarryOverSymbols]);
        // Up to 254 kept bytes still leave 2 * width + 46 for a row. At width 640 that is 1326 of
        // 1580 bytes, while one 12-bit code for each pixel would take 960.
        held_size = 2 * int32_t(width) + 300;
        held.reset(new (std::nothrow) uint8_t[size_t(held_size)]);
        encoder = gif_encoder_alloc();
        return index_row && held && encoder;
    }
};

// The mapping of the run's rows by the options.
void gif_prepare_map(GifSaveRun& run, const GifExportOptions& options)
{
    // Needs the palette to exist already, since it copies the inverse handle without taking
    // ownership. The transparent index must name the same last entry that GifPaletteTables::finish
    // fills and the graphic control block announces.
    run.map.inverse = run.inverse;
    run.map.histogram_bits = kGifHistogramBits;
    run.map.dither = options.dither;
    run.map.transparency = options.transparency;
    run.map.threshold = options.mask_threshold;
    run.map.transparent_index = uint8_t(run.count - 1);
}

// n must be 1 to 255: the length is a single byte, and a length of 0 would be read as the end of
// the image data.
void gif_put_sub_block(BufferedFile* out, const uint8_t* bytes, int32_t n)
{
    const uint8_t length = uint8_t(n);
    out->Write(&length, 1);
    out->Write(bytes, n);
}

// Encodes one mapped row, writes every full sub-block and keeps the rest;
// 0, or the alert to show.
int16_t gif_encode_row(GifSaveRun& run, bool first, bool last)
{
    // In and out: the room left after the kept bytes goes in, the bytes produced come out.
    int32_t bytes = run.held_size - run.kept;
    if (!gif_lzw_encode(run.row_start(), run.width, run.held.get() + run.kept, &bytes, run.min_code_size,
                        first, last))
        return gif_encoder_pool_left() > 0 ? kAlertGifStringTooLong : kAlertGifEncoderPoolFull;
    // Moves the uncoded tail to just before the row start, where the next row will follow it. At
    // width 100 with 30 symbols carried, symbols 70 to 99 land at -30 to -1. A string longer than
    // the row makes source and target overlap, hence memmove.
    const int32_t carried = gif_encoder_string_length();
    std::memmove(run.row_start() - carried, run.row_start() + run.width - carried, size_t(carried));
    const int32_t total = run.kept + bytes;
    int32_t at = 0;
    for (; total - at >= kGifSubBlock; at += kGifSubBlock)
        gif_put_sub_block(run.out, run.held.get() + at, kGifSubBlock);
    // With 200 bytes kept and 400 new, two sub-blocks take 510 and the last 90 move to the front
    // for the next row.
    run.kept = total - at;
    std::memmove(run.held.get(), run.held.get() + at, size_t(run.kept));
    stream_output_file();
    return 0;
}

// One sweep over the image: rows first, first + step, first + 2 * step and so on.
struct GifPass {
    int16_t first, step;
};
// The row order the GIF format defines for interlacing. For a height of 10 the passes take rows 0
// and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9, so each row is encoded once.
constexpr GifPass kGifInterlacePasses[4] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr GifPass kGifPlainPass[1] = {{0, 1}};

// Writes the rows of one image, the last sub-block and the terminator; 0,
// or the alert to show.
int16_t gif_write_rows(GifSaveRun& run, bool interlace, bool dither)
{
    const GifPass* passes = interlace ? kGifInterlacePasses : kGifPlainPass;
    const int32_t pass_count = interlace ? 4 : 1;
    // Counts rows in file order, not by y. The encoder's first and last flags come from it,
    // because in an interlaced image the row encoded last need not be the bottom one.
    int32_t encoded = 0;
    run.kept = 0;
    (void)composite_reset_row_cache();
    int16_t alert = 0;
    for (int32_t p = 0; p < pass_count && alert == 0; ++p) {
        const GifPass pass = passes[p];
        // Dithering starts afresh for each pass, and a failed begin leaves the loop before
        // dither_map_end is reached.
        if (dither && !dither_map_begin(run.width, run.table, run.inverse)) {
            alert = kAlertGifWriteNoMemory;
            break;
        }
        // With dithering, each pass walks all rows from the top so that the ditherer sees them in
        // picture order, and an interlaced image is composited four times. Otherwise just the rows
        // of the pass are visited.
        const int16_t step = dither ? int16_t(1) : pass.step;
        for (int32_t y = dither ? 0 : pass.first; y < run.height && alert == 0; y += step) {
            const bool in_pass = y >= pass.first && (y - pass.first) % pass.step == 0;
            composite_row(run.document, int16_t(y), 0, run.width, run.pixels.get(), 0);
            // Mapping writes from row_start() onwards, so a row that is mapped but not encoded
            // leaves the carried symbols before it intact.
            gif_map_row(run.map, run.pixels.get(), run.row_start(), run.width);
            if (!in_pass)
                continue;
            alert = gif_encode_row(run, encoded == 0, encoded + 1 == run.height);
            ++encoded;
            ++run.rows_done;
            // The last row gives 16384 + 49152 = 65536, one more than 16 bits hold; without the
            // cap below it would wrap to 0. The 64-bit type keeps rows_done * 65536 from
            // overflowing in long animations.
            const int64_t fraction =
                kGifPaletteProgressEnd + (run.rows_done * 65536 / run.rows_total) * 3 / 4;
            (void)progress_update(uint16_t(std::min<int64_t>(fraction, 0xFFFF)), 0);
        }
        if (dither)
            dither_map_end();
    }
    composite_end();
    if (alert != 0)
        return alert;
    // An image whose data ended exactly on a sub-block boundary keeps nothing, and an empty
    // sub-block here would double as the terminator.
    if (run.kept > 0)
        gif_put_sub_block(run.out, run.held.get(), run.kept);
    const uint8_t terminator = 0;
    run.out->Write(&terminator, 1);
    return 0;
}

// The run over the whole of `picture` at the options' colour bits; false
// after the alert when the picture has no pixels.
bool gif_begin_run(GifSaveRun& run, DocumentRecord* picture, const GifExportOptions& options)
{
    // Runs before any output is created, so an empty picture returns with nothing to undo. The
    // size taken here fixes the buffers for the whole run.
    run.document = picture;
    run.width = picture->width;
    run.height = picture->height;
    run.bits = gif_color_bits(options.color_bits, options.use_color_set);
    if (run.width <= 0 || run.height <= 0) {
        alert_message(kAlertGifEmptyPicture);
        return false;
    }
    return true;
}

// Creates the temporary output file of the run's document, which the run
// discards unless it is committed.
bool gif_create_run_output(GifSaveRun& run)
{
    // The product of two positive 16-bit sizes is at most 32767 squared, so it fits in 32 bits
    // even with the 1024 added.
    if (!create_output_file(run.document, int32_t(run.width) * run.height + 1024, kGifFileType,
                            kGifFileCreator))
        return false;
    // Set only after success, so the destructor does not discard a file that was never created.
    run.output_open = true;
    return true;
}

// Opens the output and the encoder for the run (an animation's palette
// comes from all its frames); false after the alert.
bool gif_open_run(GifSaveRun& run, int16_t palette_alert, const GifExportOptions& options,
                  const GifFrameSource* frames)
{
    // The steps depend on each other: the palette gives the inverse table and count to the row
    // map, and the output is opened last. Callers may write through run.out only after true is
    // returned.
    run.count = int16_t(1 << run.bits);
    // The GIF format wants a code size of at least 2 even for two-colour images.
    run.min_code_size = std::max<int16_t>(run.bits, 2);
    run.pixels.reset(new (std::nothrow) uint32_t[size_t(run.width) + 16]);
    if (!run.pixels) {
        alert_message(kAlertGifWriteNoMemory);
        return false;
    }
    GifPaletteChoice choice;
    choice.transparency = options.transparency;
    choice.transparent_color = gif_transparent_color(options.grey_transparent);
    // The shared palette serves still pictures alone, and only while gathering is switched on as
    // well as chosen in the options.
    const bool shared = frames == nullptr && gif_gathering_shared_palette && options.shared_palette;
    // A colour set in use with at least 2 colours outranks the frames; gif_build_palette then
    // takes the colours from the set.
    const bool from_frames = frames != nullptr && !(options.use_color_set && color_set().count >= 2);
    const int16_t built = from_frames ? gif_palette_by_median_cut(run.document, frames, run.count, choice,
                                                                  &run.table, &run.inverse)
                                      : gif_build_palette(run.document, run.bits, options.use_color_set,
                                                          shared, choice, &run.table, &run.inverse);
    if (built != 0) {
        alert_message(palette_alert);
        return false;
    }
    gif_prepare_map(run, options);
    if (!run.alloc_buffers()) {
        alert_message(kAlertGifWriteNoMemory);
        return false;
    }
    run.io_pool = alloc_io_buffer_pool(-(int32_t(run.width) * 4 + 512));
    if (!run.io_pool) {
        alert_message(kAlertGifCannotWrite);
        return false;
    }
    run.out = output_file();
    run.out->BeginWrite(0, 1);
    return true;
}

// Flushes and commits; 0, or 1 after alert 20 (the old file stays whole).
int16_t gif_close_run(GifSaveRun& run)
{
    const uint8_t trailer = 0x3B;
    run.out->Write(&trailer, 1);
    // Flushing comes before the error test so that a failure in the last buffered bytes is caught
    // too.
    run.out->Flush();
    const bool written = run.out->stickyError == 0;
    // Cleared before the outcome is known because this function discards the file itself on
    // failure; otherwise the destructor would discard it again.
    run.output_open = false;
    if (!written || !commit_output_file()) {
        discard_output_file();
        alert_message(kAlertGifWriteFailed);
        return kGifWriteFailed;
    }
    return kGifWritten;
}

// Called once the GIF is committed. The results are ignored, so a map that fails does not turn a
// finished save into a failure.
void gif_write_image_maps(DocumentRecord* document, const GifExportOptions& options)
{
    if (options.write_ncsa_map)
        (void)write_ncsa_image_map(document);
    if (options.write_cern_map)
        (void)write_cern_image_map(document);
    if (options.write_client_map)
        (void)write_html_image_map(document);
}

// One frame of an animation, read through the frame source.
int16_t gif_write_frames(GifSaveRun& run, const GifFrameSource& frames, const GifExportOptions& options)
{
    // Every frame uses the one global palette and the row map prepared for the run. Buffers and
    // descriptor keep the size read in gif_begin_run, so read_frame must leave the picture's
    // dimensions as they were.
    int32_t written = 0;
    for (int32_t frame = 0; frame < frames.frame_count; ++frame) {
        if (!frames.read_frame(frames.context, frame, run.document))
            continue;
        (void)write_gif_graphic_control(run.out, options.disposal, options.frame_delay, run.count,
                                        options.transparency);
        (void)write_gif_image_descriptor(run.out, run.width, run.height, options.interlace);
        const uint8_t code_size = uint8_t(run.min_code_size);
        run.out->Write(&code_size, 1);
        // Checked before the rows so that a full or failing disk ends the save without encoding a
        // whole frame, and again after them.
        if (run.out->stickyError != 0)
            return kAlertGifCannotWrite;
        if (const int16_t alert = gif_write_rows(run, options.interlace, options.dither))
            return alert;
        if (run.out->stickyError != 0)
            return kAlertGifCannotWrite;
        ++written;
    }
    // Frames that could not be read leave nothing to show: the save fails
    // rather than leave a file without images.
    return written == 0 ? kAlertGifCannotWrite : 0;
}

} // namespace

uint32_t gif_transparent_color(bool grey)
{
    // The mask drops the top byte, leaving the 24-bit colour that gif_set_entry splits into
    // channels.
    return grey ? kGifGreyTransparentColor : (secondary_color & 0x00FFFFFFu);
}

int16_t gif_color_bits(int16_t bits, bool use_color_set)
{
    // The colour-set depth chosen without a set in use gives 8 bits; any other depth is clamped to
    // 1 to 8.
    if (use_color_set || bits == kGifColorSetBits) {
        const int16_t from_set = use_color_set ? gif_bits_for_color_count(color_set().count) : int16_t(0);
        return from_set > 0 ? from_set : int16_t(8); // a set under 2 colours: median cut
    }
    return std::clamp<int16_t>(bits, 1, 8);
}

int16_t gif_palette_from_picture(DocumentRecord* picture, OktColorTableHandle* table, OktHandle* inverse,
                                 int16_t count, const GifPaletteChoice& choice)
{
    return gif_palette_by_median_cut(picture, nullptr, count, choice, table, inverse);
}

int16_t gif_palette_from_color_set(OktColorTableHandle* table, OktHandle* inverse, int16_t count,
                                   const GifPaletteChoice& choice)
{
    if (!gif_palette_count_ok(count, choice))
        return -1;
    GifPaletteTables tables;
    if (!tables.make(count))
        return -1;
    const ColorSet& set = color_set();
    // A set larger than the palette is cut off. With transparency, a set that fills the palette
    // also gives up its last entry, which finish() overwrites.
    const int32_t from_set = std::min<int32_t>(set.count, count);
    for (int32_t i = 0; i < from_set; ++i) {
        ColorSetEntry entry;
        // An entry that cannot be read becomes black, so later colours keep their positions.
        gif_set_entry(tables.table, int16_t(i), color_set_entry(set, i, &entry) ? entry.rgb : 0);
    }
    return tables.finish(count, choice, table, inverse);
}

int16_t gif_palette_from_shared_histogram(OktColorTableHandle* table, OktHandle* inverse, int16_t count,
                                          const GifPaletteChoice& choice)
{
    // Needs a histogram already gathered. Unlike the median cut over a picture, this neither
    // allocates nor frees it, so it remains for the next picture sharing the palette.
    if (!gif_palette_count_ok(count, choice) || !gif_gathering_shared_palette)
        return -1;
    GifPaletteTables tables;
    if (!tables.make(count) ||
        !build_color_table(tables.table, 0, gif_cut_count(count, choice), kGifHistogramBits))
        return -1;
    return tables.finish(count, choice, table, inverse);
}

int16_t gif_build_palette(DocumentRecord* picture, int16_t bits, bool from_color_set, bool from_shared,
                          const GifPaletteChoice& choice, OktColorTableHandle* table, OktHandle* inverse)
{
    if (bits < 1 || bits > 8)
        return -1;
    // Colour set first, then shared histogram, then the picture itself. A set under 2 colours
    // falls through to the other two.
    const int16_t count = int16_t(1 << bits);
    if (from_color_set && color_set().count >= 2)
        return gif_palette_from_color_set(table, inverse, count, choice);
    if (from_shared)
        return gif_palette_from_shared_histogram(table, inverse, count, choice);
    return gif_palette_from_picture(picture, table, inverse, count, choice);
}

void gif_map_row(const GifRowMap& map, const uint32_t* pixels, uint8_t* indices, int32_t count)
{
    // The dither path relies on dither_map_begin having been called with the palette, as
    // gif_write_rows does; the inverse table in map is not read here.
    if (map.dither) {
        dither_map_row(pixels, indices, count);
    } else {
        const uint8_t* cells = reinterpret_cast<const uint8_t*>(*map.inverse) + kInverseCellsOffset;
        // Each channel keeps its top histogram_bits bits, and the three together index the inverse
        // table. With 5 bits, 0xFF8040 gives 31, 16 and 8, which is cell 31 * 1024 + 16 * 32 + 8 =
        // 32264.
        const int shift = 8 - map.histogram_bits;
        const int bits = map.histogram_bits;
        const uint32_t level = (1u << bits) - 1;
        for (int32_t x = 0; x < count; ++x) {
            const uint32_t p = pixels[x];
            const uint32_t r = (p >> (16 + shift)) & level;
            const uint32_t g = (p >> (8 + shift)) & level;
            const uint32_t b = (p >> shift) & level;
            indices[x] = cells[(r << (2 * bits)) | (g << bits) | b];
        }
    }
    if (!map.transparency)
        return;
    // Runs after the colour mapping and overrides it, dithered or not. The top byte is compared in
    // place, so a threshold of 0x80000000 makes pixels with a top byte of 0x80 or more
    // transparent.
    for (int32_t x = 0; x < count; ++x)
        if ((pixels[x] & 0xFF000000u) >= map.threshold)
            indices[x] = map.transparent_index;
}

int16_t write_gif_header(BufferedFile* out, OktColorTableHandle table, int16_t count, int16_t width,
                         int16_t height, bool transparency, bool interlace, bool animation)
{
    // Finds the smallest depth whose table holds count colours, up to 8: 16 gives 4, 200 gives 8.
    int16_t bits = 1;
    while ((1 << bits) < count && bits < 8)
        ++bits;
    uint8_t header[13] = {'G', 'I', 'F', '8', '7', 'a'};
    // Graphic control and loop blocks belong to version 89a, so the 7 becomes a 9 when they may
    // follow.
    if (transparency || interlace || animation)
        header[4] = '9';
    // GIF stores 16-bit numbers low byte first.
    header[6] = uint8_t(width);
    header[7] = uint8_t(width >> 8);
    header[8] = uint8_t(height);
    header[9] = uint8_t(height >> 8);
    // The top bit announces a global colour table, and the low three bits hold bits - 1, from
    // which a reader works out its length. For 16 colours the byte is 0xFB and the length 2 to the
    // power of 3 + 1.
    header[10] = uint8_t((bits - 1) | 0xF8);
    header[11] = 0;
    header[12] = 49;
    out->Write(header, 13);
    uint8_t rgb[256 * 3];
    const int32_t entries = 1 << bits;
    // The file must hold the full power of two it declares, so entries beyond the table are
    // written as zeros, which is black.
    const int32_t in_table = std::min<int32_t>(entries, (*table)->ctSize + 1);
    std::memset(rgb, 0, sizeof rgb);
    for (int32_t i = 0; i < in_table; ++i) {
        const OktRGBColor& c = (*table)->ctTable[i].rgb;
        rgb[3 * i] = uint8_t(c.red >> 8);
        rgb[3 * i + 1] = uint8_t(c.green >> 8);
        rgb[3 * i + 2] = uint8_t(c.blue >> 8);
    }
    out->Write(rgb, entries * 3);
    // The result does not report write errors; callers look at the file's stickyError.
    return 0;
}

int16_t write_gif_graphic_control(BufferedFile* out, int16_t disposal, int16_t delay, int16_t count,
                                  bool transparency)
{
    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0, so disposal 2 with
    // transparency gives 9. The delay counts hundredths of a second, and the index is the last
    // palette entry, as in gif_prepare_map.
    const uint8_t block[8] = {0x21,
                              0xF9,
                              4,
                              uint8_t(((disposal & 7) << 2) | (transparency ? 1 : 0)),
                              uint8_t(delay),
                              uint8_t(uint16_t(delay) >> 8),
                              uint8_t(transparency ? count - 1 : 0),
                              0};
    out->Write(block, 8);
    return 0;
}

int16_t write_gif_image_descriptor(BufferedFile* out, int16_t width, int16_t height, bool interlace)
{
    // The image sits at 0, 0 and covers the whole screen. The flags byte announces no local colour
    // table, so readers use the global one from the header.
    const uint8_t block[10] = {0x2C,
                               0,
                               0,
                               0,
                               0,
                               uint8_t(width),
                               uint8_t(width >> 8),
                               uint8_t(height),
                               uint8_t(height >> 8),
                               uint8_t(interlace ? 0x40 : 0)};
    out->Write(block, 10);
    return 0;
}

int16_t write_gif_loop_extension(BufferedFile* out, int16_t loop_count)
{
    // The count goes low byte first, so 300 is stored as 0x2C 0x01; readers take 0 as endless
    // looping. The block belongs before the first frame.
    const uint8_t block[19] = {0x21,
                               0xFF,
                               11,
                               'N',
                               'E',
                               'T',
                               'S',
                               'C',
                               'A',
                               'P',
                               'E',
                               '2',
                               '.',
                               '0',
                               3,
                               1,
                               uint8_t(loop_count),
                               uint8_t(uint16_t(loop_count) >> 8),
                               0};
    out->Write(block, 19);
    return 0;
}

int16_t write_gif_file(DocumentRecord* document, bool interactive)
{
    if (!tile_cache_make_room(kGifWriteRoomNeeded)) {
        alert_message(kAlertGifWriteNoMemory);
        return kGifWriteFailed;
    }
    // A reference, so the dialog's choices stay in the global options for the next save.
    GifExportOptions& o = gif_export_options;
    if (interactive && !gif_export_dialog(document, o.color_bits, o.use_color_set, o.dither, o.transparency,
                                          o.grey_transparent, o.interlace, o.write_ncsa_map, o.write_cern_map,
                                          o.write_client_map, o.mask_threshold))
        return kGifWriteCancelled;
    // The save works from a copy, which keeps palette, header and rows in agreement even if the
    // global options change meanwhile.
    const GifExportOptions options = o;
    GifSaveRun run;
    if (!gif_begin_run(run, document, options) || !gif_create_run_output(run))
        return kGifWriteFailed;
    GifWriteProgress progress;
    if (!gif_open_run(run, kAlertGifWriteNoMemory, options, nullptr))
        return kGifWriteFailed;
    run.rows_total = run.height;
    (void)write_gif_header(run.out, run.table, run.count, run.width, run.height, options.transparency,
                           options.interlace, false);
    // A still picture needs this block only to name its transparent index, so disposal and delay
    // are 0.
    if (options.transparency)
        (void)write_gif_graphic_control(run.out, 0, 0, run.count, true);
    (void)write_gif_image_descriptor(run.out, run.width, run.height, options.interlace);
    const uint8_t code_size = uint8_t(run.min_code_size);
    run.out->Write(&code_size, 1);
    if (run.out->stickyError != 0) {
        alert_message(kAlertGifCannotWrite);
        return kGifWriteFailed;
    }
    if (const int16_t alert = gif_write_rows(run, options.interlace, options.dither)) {
        alert_message(alert);
        return kGifWriteFailed;
    }
    const int16_t result = gif_close_run(run);
    if (result == kGifWritten)
        gif_write_image_maps(document, options);
    return result;
}

int16_t write_gif_animation(DocumentRecord* picture, const GifFrameSource& frames)
{
    // Returns without an alert, unlike the failures below.
    if (picture == nullptr || frames.read_frame == nullptr)
        return kGifWriteFailed;
    if (!tile_cache_make_room(kGifWriteRoomNeeded)) {
        alert_message(kAlertGifWriteNoMemory);
        return kGifWriteFailed;
    }
    // No dialog is shown here; the options are those last stored. Image maps are not written for
    // animations.
    const GifExportOptions options = gif_export_options;
    GifSaveRun run;
    if (!gif_begin_run(run, picture, options))
        return kGifWriteFailed;
    // Tested before the output is created, so there is no temporary file to discard.
    if (frames.frame_count <= 0) {
        alert_message(kAlertGifCannotWrite);
        return kGifWriteFailed;
    }
    if (!gif_create_run_output(run))
        return kGifWriteFailed;
    GifWriteProgress progress;
    if (!gif_open_run(run, kAlertGifCannotWrite, options, &frames))
        return kGifWriteFailed;
    // Widened to 64 bits before multiplying, since height times frame count can pass 32 bits.
    run.rows_total = int64_t(run.height) * frames.frame_count;
    (void)write_gif_header(run.out, run.table, run.count, run.width, run.height, options.transparency,
                           options.interlace, true);
    if (options.loop)
        (void)write_gif_loop_extension(run.out, options.loop_count);
    if (const int16_t alert = gif_write_frames(run, frames, options)) {
        alert_message(alert);
        return kGifWriteFailed;
    }
    return gif_close_run(run);
}

int16_t write_animated_gif_file()
{
    // Movies (frame stacks) cannot be made or opened yet: there is no frame
    // stack to write.
    DocumentRecord* front = front_document();
    (void)front;
    report_not_available("Animated GIF files");
    return kGifWriteFailed;
}
