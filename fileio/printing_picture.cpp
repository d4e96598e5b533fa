// fileio/printing_picture.cpp: one pass of the picture onto the page, in
// bands of pixels (mode 1) or as PostScript (modes 2 to 4).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "effects/annotations.h"
#include "fileio/print_dialog.h"
#include "fileio/print_settings.h"
#include "fileio/printing.h"
#include "fileio/printing_internal.h"
#include "fileio/separations.h"
#include "layers/compositor_variants.h"
#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_print.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "shell/alerts.h"
#include "shell/dialog_pixmaps.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

// print_picture sets this to the vertical scale, in printer pixels per picture pixel.
// ps_write_paint reads it for stroke widths, because its arguments carry no scale.
double print_scale_y = 1.0;

namespace {

// Gives progress as a share of 0xFFFF: 50 rows of 200 give 16383. An empty total counts as
// finished, which also avoids dividing by zero, and the 64-bit product leaves room for done *
// 0xFFFF.
uint16_t fraction_of(int64_t done, int64_t total)
{
    return uint16_t(total > 0 ? std::min<int64_t>(0xFFFF, done * 0xFFFF / total) : 0xFFFF);
}

// Stops the job when the print manager failed or the user asked.
bool job_goes_on(int64_t done, int64_t total)
{
    // A cancel and a print manager error both end up in user_cancelled, so print_picture's final
    // test sees either one. A PostScript failure needs no extra step here, because
    // ps_out_of_memory has already set the flag.
    if (progress_update(fraction_of(done, total), 1) || user_cancelled) {
        user_cancelled = 1;
        return false;
    }
    const OktErr error = OktPrError();
    if (error != 0) {
        user_cancelled = 1;
        return false;
    }
    return !ps_failed();
}

// ---- Mode 1: bands of pixels

struct BandedPrint {
    // banded_source and banded_sink both receive this record as their context. It lives on the
    // stack of print_picture_banded, which also disposes of the strip, so the pointers in the
    // request hold only while resample_rows runs.
    DocumentRecord* document = nullptr;
    OktPixMap* strip = nullptr;
    bool grey = false;
    int32_t factor = 1;     // each strip pixel is drawn factor x factor
    int32_t x0 = 0, y0 = 0; // the printed picture's corner
    int32_t width = 0;      // resampled width
    int32_t strip_rows = 1; // rows a strip holds
    int32_t rows_in_strip = 0;
    // strip_top + rows_in_strip is the number of resampled rows received so far. flush_strip moves
    // rows from the second to the first and leaves the sum unchanged.
    int32_t strip_top = 0; // the first resampled row in the strip
    int32_t total_rows = 0;
    int32_t source_row = 0;
    bool stopped = false;
};

// The resampler passes no row number, so source_row supplies it. This relies on source rows being
// asked for once each, from the top down.
void banded_source(void* context, uint32_t* row)
{
    auto* b = static_cast<BandedPrint*>(context);
    composite_row(b->document, int16_t(b->source_row), 0, b->document->width, row, 0);
    ++b->source_row;
}

// Copies the full strip onto the page, band by band while it passes the
// band's end, then clears it to white.
bool flush_strip(BandedPrint& b)
{
    if (b.rows_in_strip == 0)
        return true;
    // Only the filled rows are copied. With 20 rows in strips of 8, the last strip holds 4, and
    // its other rows must not reach the page.
    const OktRect source{0, 0, int16_t(b.rows_in_strip), int16_t(b.width)};
    // With y0 100, factor 4 and strip_top 8, a full strip of 8 rows covers printer rows 132 up to
    // 164.
    const OktRect target{int16_t(b.y0 + b.strip_top * b.factor), int16_t(b.x0),
                         int16_t(b.y0 + (b.strip_top + b.rows_in_strip) * b.factor),
                         int16_t(b.x0 + b.width * b.factor)};
    OktPort* port = print_job_port();
    // A strip may straddle two or more bands, so the same strip is drawn again after each step to
    // the next band. The loop ends once the strip's bottom lies within the current band, which
    // then stays current for the following strip. An empty band means the page has no more bands.
    for (;;) {
        OktRect& band = print_job_band();
        if (band.bottom <= band.top)
            break;
        OktCopyBits(b.strip, OktGetPortPixMap(port), &source, &target, kOktDitherCopy, nullptr);
        if (target.bottom <= band.bottom || print_job_band_is_page())
            break;
        OktNextPrintBand(&band);
        if (band.bottom > band.top && b.factor > 1) {
            // Bands start on a strip pixel's edge.
            band.top = int16_t(b.y0 + ((band.top - b.y0) / b.factor) * b.factor);
        }
        if (OktPrError() != 0)
            return false;
    }
    // The strip is cleared only after the loop, because a later band may still need its pixels.
    // The mask takes off the flag bits that rowBytes carries above the real line length.
    const int32_t row_bytes = b.strip->rowBytes & kOktRowBytesMask;
    std::fill_n(static_cast<uint8_t*>(b.strip->baseAddr), size_t(row_bytes) * b.strip_rows, uint8_t(0xFF));
    b.strip_top += b.rows_in_strip;
    b.rows_in_strip = 0;
    return true;
}

int16_t banded_sink(void* context, const uint32_t* row)
{
    auto* b = static_cast<BandedPrint*>(context);
    const int32_t row_bytes = b->strip->rowBytes & kOktRowBytesMask;
    uint8_t* line = static_cast<uint8_t*>(b->strip->baseAddr) + size_t(row_bytes) * b->rows_in_strip;
    if (b->grey) {
        for (int32_t x = 0; x < b->width; ++x) {
            const uint32_t p = row[x];
            // The weights add up to 256, so the shift by 8 divides exactly and white stays 255.
            line[x] = uint8_t((77 * ((p >> 16) & 255) + 151 * ((p >> 8) & 255) + 28 * (p & 255)) >> 8);
        }
    } else {
        std::copy_n(row, b->width, reinterpret_cast<uint32_t*>(line));
    }
    ++b->rows_in_strip;
    const int32_t done = b->strip_top + b->rows_in_strip;
    // The second test sends out a last strip that is not full. A result of 1 asks the resampler to
    // stop, and stopped tells print_picture_banded that the page is incomplete.
    if (b->rows_in_strip == b->strip_rows || done == b->total_rows)
        if (!flush_strip(*b) || !job_goes_on(done, b->total_rows)) {
            b->stopped = true;
            return 1;
        }
    return 0;
}

bool print_picture_banded(DocumentRecord* document, const PrintPlacement& p)
{
    BandedPrint b;
    b.document = document;
    b.grey = g_print_mode1_option != 0;
    // Large scales are printed as blocks to keep the resampled picture small. An sy of 4.17 gives
    // factor 4, so a print 3000 pixels wide is resampled to 750 and each pixel is drawn 4 x 4.
    // Below 2.0 the picture is resampled to the full printer size.
    b.factor = p.sy >= 2.0 ? int32_t(p.sy) : 1;
    b.width = std::max(1, p.pw / b.factor);
    b.total_rows = std::max(1, p.ph / b.factor);
    b.x0 = p.x0;
    b.y0 = p.y0;
    const int32_t row_bytes = b.grey ? b.width : b.width * 4;
    // A strip holds at most 8 rows and aims at no more than 65536 bytes. A colour row of 3000
    // pixels takes 12000 bytes, which allows 5 rows. Grey strips of more than one row are then
    // rounded down to an even count, 7 to 6.
    b.strip_rows = std::max(1, std::min({8, b.total_rows, 65536 / std::max(1, row_bytes)}));
    if (b.grey && b.strip_rows > 1)
        b.strip_rows &= ~1;
    b.strip = b.grey ? new_pixmap8_grey(int16_t(b.strip_rows), int16_t(b.width))
                     : new_pixmap32(int16_t(b.strip_rows), int16_t(b.width));
    if (b.strip == nullptr) {
        (void)alert_message(kAlertPrintNoMemory);
        return false;
    }
    const int32_t strip_bytes = b.strip->rowBytes & kOktRowBytesMask;
    std::fill_n(static_cast<uint8_t*>(b.strip->baseAddr), size_t(strip_bytes) * b.strip_rows, uint8_t(0xFF));
    ResampleRequest request;
    request.source_height = document->height;
    request.source_width = document->width;
    request.destination_height = int16_t(b.total_rows);
    request.destination_width = int16_t(b.width);
    request.source = banded_source;
    request.source_context = &b;
    request.sink = banded_sink;
    request.sink_context = &b;
    (void)composite_reset_row_cache();
    // The whole print happens inside this call: rows come in through banded_source and leave
    // through banded_sink, which also flushes the last strip. The compositor and the strip can
    // therefore be let go straight after it.
    const uint16_t result = resample_rows(request);
    composite_end();
    dispose_pixmap(b.strip);
    if (result == kResampleFailed) {
        (void)alert_message(kAlertPrintNoMemory);
        return false;
    }
    return !b.stopped && result == kResampleDone;
}

// ---- Modes 2 to 4: PostScript

// The row's image bytes for the mode; the count written.
int32_t postscript_row(const uint32_t* row, int32_t width, int16_t plate, uint8_t* out, uint32_t* cmyk)
{
    switch (postscript_mode()) {
    case 2:
        if (postscript_plugin()) {
            (void)rgb_to_cmyk_pixels(row, cmyk, width);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t v = cmyk[x];
                out[4 * x] = uint8_t(v);
                out[4 * x + 1] = uint8_t(v >> 8);
                out[4 * x + 2] = uint8_t(v >> 16);
                out[4 * x + 3] = uint8_t(v >> 24);
            }
            return width * 4;
        }
        for (int32_t x = 0; x < width; ++x) {
            out[3 * x] = uint8_t(row[x] >> 16);
            out[3 * x + 1] = uint8_t(row[x] >> 8);
            out[3 * x + 2] = uint8_t(row[x]);
        }
        return width * 3;
    case 3:
        (void)internal_to_separations(row, out, width, plate);
        // The separation value counts ink while the PostScript grey space counts light, so it is
        // inverted: 255 becomes 0, which is black. color_operands does the same for shapes, and
        // the two must agree for pixels and paths to match.
        for (int32_t x = 0; x < width; ++x)
            out[x] = uint8_t(~out[x]);
        return width;
    default:
        print_grey_row(row, out, width);
        return width;
    }
}

int16_t image_item()
{
    if (postscript_mode() != 2)
        return kPsImageGrey;
    return postscript_plugin() ? kPsImageCmyk : kPsImageRgb;
}

void write_marks(const PrintPage& page, const PrintPlacement& p, int16_t plate)
{
    // The edges are clipped to the page first, so a picture that hangs over it still gets marks
    // placed from its visible part.
    const int32_t left = std::max<int32_t>(p.x0, page.page.left);
    const int32_t right = std::min<int32_t>(p.x0 + p.pw, page.page.right);
    const int32_t top = std::max<int32_t>(p.y0, page.page.top);
    const int32_t bottom = std::min<int32_t>(p.y0 + p.ph, page.page.bottom);
    const double hres = page.horizontal_resolution, vres = page.vertical_resolution;
    // Distances are in inches times the resolution. At 600 pixels an inch the marks use 225, the
    // plate bar lies 450 below the picture and starts 1350 left of the centre, and the two marks
    // beside it sit 1575 from the centre.
    const int32_t w = print_round(0.375 * hres), h = print_round(0.375 * vres);
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    ps_registration_mark(right + w, cy, w, h, ps_write_line);
    ps_registration_mark(left - w, cy, w, h, ps_write_line);
    ps_registration_mark(cx, top - h, w, h, ps_write_line);
    const int32_t bar_y = bottom + print_round(0.75 * vres);
    ps_plate_bar(plate, cx - print_round(2.25 * hres), bar_y, print_round(0.1875 * hres),
                 print_round(0.1875 * vres), ps_write_line);
    ps_registration_mark(cx - print_round(2.625 * hres), bar_y, w, h, ps_write_line);
    ps_registration_mark(cx + print_round(2.625 * hres), bar_y, w, h, ps_write_line);
}

bool print_picture_postscript(DocumentRecord* document, const PrintPage& page, const PrintPlacement& p,
                              int16_t plate, int32_t vectors, uint32_t* row)
{
    if (!ps_begin())
        return false;
    if (vectors > 0 && !ps_write_text_resource(kShapePrologText))
        vectors = 0; // without the procedures the shapes are printed as pixels
    const int16_t mode = postscript_mode();
    const int32_t width = document->width, height = document->height;
    ps_printf(kPsPageHeight, int(page.page.bottom - page.page.top));
    ps_printf(kPsPictureSize, int(width), int(height), p.sy);
    ps_printf(mode == 2 ? kPsColorSpace : kPsGreySpace);
    const int components = mode != 2 ? 1 : postscript_plugin() ? 4 : 3;
    ps_printf(kPsComponents, components);
    ps_printf(kPsPictureString);
    ps_printf(kPsPictureBegin);
    ps_printf(image_item());
    ps_printf(kPsSpotFunctions);
    ps_printf(kPsPlacement, int(p.x0), int(p.y0), int(p.ph), int(p.pw), int(p.ph));
    ps_printf(kPsPictureData);

    std::unique_ptr<uint32_t[]> cmyk(new (std::nothrow) uint32_t[size_t(width) + 16]);
    // Four bytes a pixel is the widest row postscript_row writes, for CMYK; RGB takes three and
    // grey one.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(width) * 4 + 16]);
    if (!cmyk || !bytes) {
        (void)alert_message(kAlertPrintNoMemory);
        // ps_begin has already opened the PostScript section and made the buffer, so this early
        // return must close it as well.
        ps_end();
        return false;
    }
    bool ok = true;
    (void)composite_reset_row_cache();
    // Each row is composed, converted and sent before the next, so the memory needed depends on
    // the width and not on the height.
    for (int32_t y = 0; ok && y < height; ++y) {
        composite_row(document, int16_t(y), 0, int16_t(width), row, 1);
        ps_write_hex(bytes.get(), postscript_row(row, width, plate, bytes.get(), cmyk.get()));
        ok = job_goes_on(y + 1, height);
    }
    composite_end();
    ps_printf(kPsGrestore);
    // The shapes follow the pixels because later PostScript paint covers earlier paint. A stopped
    // job leaves them out.
    if (ok && vectors > 0)
        ps_write_layer(document, p.sx, p.sy, p.x0, p.y0, plate);
    uint8_t final_line[256] = {};
    OktGetIndString(final_line, kFinalLineList, kFinalLineItem);
    if (final_line[0] != 0) {
        std::string line(reinterpret_cast<const char*>(final_line + 1), final_line[0]);
        ps_write_line((line + "\r").c_str());
    }
    // Scales the current font from 72 units an inch to printer pixels; at 300 an inch the factor
    // is 4.166667.
    if (page.horizontal_resolution != 72) {
        char text[64];
        std::snprintf(text, sizeof text, "currentfont %f scalefont setfont\r",
                      page.horizontal_resolution / 72.0);
        ps_write_line(text);
    }
    if (annotations_shown != 0) {
        ps_printf(kPsAnnotationsBegin);
        write_annotations_eps(document, document, ps_write_line, p.sx);
        ps_printf(kPsAnnotationsEnd);
        ps_printf(kPsGrestore);
    }
    if (ok && mode == 3) {
        ps_printf(kPsMarksBegin);
        ps_write_screens(g_screen_settings, ps_write_line, plate);
        ps_printf(kPsGreySpace);
        write_marks(page, p, plate);
        ps_printf(kPsGrestore);
    }
    ps_printf(kPsGrestore);
    ps_end();
    // ps_end does not clear the failure flag, so a buffer that ran out during the closing lines
    // still makes the print fail.
    return ok && !ps_failed();
}

// Vector layers left for PostScript: visible shapes the flattening did not mark.
int32_t vector_shapes(DocumentRecord* document)
{
    int32_t count = 0;
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* f = floater_walk_next()) {
        // Marking text here has to come before print_picture rasterizes the marked floaters. The
        // count that is returned decides whether the shape procedures are sent and ps_write_layer
        // runs.
        if (f->type == kFloaterText)
            f->flags |= kFloaterMarked; // text is printed as pixels
        else if (f->type == kFloaterShape && (f->flags & (kFloaterHidden | kFloaterMarked)) == 0)
            ++count;
    }
    return count;
}

void clear_marks(DocumentRecord* document)
{
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* f = floater_walk_next())
        f->flags &= ~kFloaterMarked;
}

} // namespace

void print_grey_row(const uint32_t* row, uint8_t* out, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t p = row[x];
        // These weights add up to 100, so white stays 255. They differ slightly from the weights
        // of the banded grey strip.
        out[x] = uint8_t((30 * ((p >> 16) & 255) + 59 * ((p >> 8) & 255) + 11 * (p & 255)) / 100);
    }
}

bool print_picture(int16_t plate, bool check_fit, int16_t title)
{
    DocumentRecord* document = print_job_document();
    const OktPrintRecord* record = print_job_record();
    if (document == nullptr || record == nullptr)
        return false;
    // The flag is shared by the whole program, so a cancel left from an earlier job is cleared
    // before anything here can test it.
    user_cancelled = 0;
    // The picture's rows pass through this buffer (width x 4 + 16 bytes).
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(document->width) + 4]);
    if (!row) {
        (void)alert_message(kAlertPrintNoMemory);
        return false;
    }
    const int16_t mode = print_job_mode();
    const PrintPage page{record->page, record->horizontal_resolution, record->vertical_resolution};
    const PrintPlacement p = place_picture(page, document->width, document->height, document->resolution,
                                           mode, g_print_option != 0);
    print_scale_y = p.sy;
    // Result 1 warns about the marks and prints on. Result 2 sets both the cancel flag and the
    // printer error, so that the caller's job ends too. No floater has been marked yet, so nothing
    // needs undoing.
    if (check_fit) {
        const int16_t fit = check_print_fit(page, p, mode);
        if (fit == 1) {
            (void)alert_message(kAlertMarksDoNotFit);
        } else if (fit == 2) {
            (void)alert_message(kAlertPictureDoesNotFit);
            user_cancelled = 1;
            OktPrSetError(kOktPrAbort);
            return false;
        }
    }
    int32_t vectors = 0;
    if (mode == 1) {
        (void)rasterize_all_shape_floaters(document, false);
    } else {
        (void)mark_floaters_for_flattening(document, false);
        // The order matters: the first call chooses what to flatten, vector_shapes adds text to it
        // and counts the rest, and the last call turns the marked floaters into pixels.
        vectors = vector_shapes(document);
        (void)rasterize_marked_shape_floaters(document);
    }
    uint8_t name[256] = {};
    OktGetIndString(name, kGeneralMessagesList, title);
    progress_begin(name);
    OktPrintPrepare();
    OktPrGeneralBlock rotation;
    rotation.opcode = kOktPrRotationQuery;
    OktPrGeneral(&rotation);
    const bool ok = mode == 1 ? print_picture_banded(document, p)
                              : print_picture_postscript(document, page, p, plate, vectors, row.get());
    progress_end();
    // The marks are working state in the document's own floaters, so they are removed after a
    // failed print as well.
    if (mode != 1)
        clear_marks(document);
    return ok && user_cancelled == 0 && OktPrError() == 0;
}
