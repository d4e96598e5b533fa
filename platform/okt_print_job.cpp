// platform/okt_print_job.cpp: a print job as a PostScript document.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_print.h"
#include "platform/okt_print_hex.h"
#include "platform/okt_quickdraw.h"
#include "platform/plat_atomic_write.h"

namespace {

// A band holds at most this many bytes of pixels.
constexpr int32_t kBandBytes = 4 << 20;
// Output is handed to the file in pieces of about this size.
constexpr size_t kFlushBytes = 1 << 16;

// The one job lives in g_job from OktPrOpenDoc until finish or discard. The page calls recognise
// their caller by the address of `port`, and port.portPixMap points at `band_map`, so the job has
// to stay at one heap address; moving the unique_ptr keeps it there, copying the struct would not.
struct PrintJob {
    OktPrintRecord record{};
    OktPrDestination destination;
    std::string title = "Untitled";
    std::string path; // the finished document, for a queue
    PlatAtomicWriter writer;
    std::string out;
    int error = 0;
    int pages = 0;
    bool page_open = false;
    bool postscript = false; // between comments 190 and 191
    // The printing port and its band.
    OktPort port{};
    OktPixMap band_map{};
    std::vector<uint32_t> band;
    OktRect band_rect{};
    bool band_given = false; // the current band was handed out by OktNextPrintBand
    OktPort* previous = nullptr;
    bool closed = false; // OktPrCloseDoc ran; waiting for OktPrPicFile
};

std::string g_doc_name = "Untitled";
OktPrDestination g_destination;
std::unique_ptr<PrintJob> g_job;

int16_t page_width(const PrintJob& job)
{
    return int16_t(job.record.page.right - job.record.page.left);
}
int16_t page_height(const PrintJob& job)
{
    return int16_t(job.record.page.bottom - job.record.page.top);
}

void flush(PrintJob& job)
{
    // After a failure nothing more is written and the text is dropped, so `error` keeps the first
    // code and the buffer cannot grow for the rest of the job.
    if (job.error == 0 && !job.out.empty())
        job.error = job.writer.write(job.out.data(), job.out.size());
    job.out.clear();
}

void emit(PrintJob& job, const char* text, size_t length)
{
    job.out.append(text, length);
    if (job.out.size() >= kFlushBytes)
        flush(job);
}

void emit(PrintJob& job, const std::string& text)
{
    emit(job, text.data(), text.size());
}

template <typename... Args> std::string format(const char* form, Args... args)
{
    char text[512];
    // snprintf returns the length the full text would have had, or a negative number on failure;
    // the clamp makes these at most 511 characters and an empty string. The title has no such
    // limit because write_header joins it without this function.
    const int n = std::snprintf(text, sizeof text, form, args...);
    return std::string(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

// Points of the paper, and the page rectangle's bottom-left corner on it.
double points(int32_t dots, int16_t resolution)
{
    // 2550 dots at 300 per inch are 2550 * 72 / 300 = 612 points; without a resolution the dots
    // count as points.
    return resolution > 0 ? dots * 72.0 / resolution : dots;
}

void write_header(PrintJob& job)
{
    const OktPrintRecord& r = job.record;
    const double w = points(r.paper.right - r.paper.left, r.horizontal_resolution);
    const double h = points(r.paper.bottom - r.paper.top, r.vertical_resolution);
    // A line break in the title would end the header comment and let the rest be read as
    // PostScript.
    std::string title = job.title;
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    emit(job, "%!PS-Adobe-3.0\n%%Creator: Lumarti8\n");
    emit(job, "%%Title: " + title + "\n");
    emit(job, format("%%%%BoundingBox: 0 0 %d %d\n%%%%Pages: (atend)\n%%%%EndComments\n", int(w + 0.5),
                     int(h + 0.5)));
    emit(job, format("%%%%BeginSetup\n<< /PageSize [%.2f %.2f] >> setpagedevice\n%%%%EndSetup\n", w, h));
}

void write_page_start(PrintJob& job)
{
    const OktPrintRecord& r = job.record;
    ++job.pages;
    // With the page's bottom 75 dots above the paper's at 300 per inch, y is 18 points, and the
    // scale of 0.24 makes one unit one dot. The `save` written here is matched by the `restore` in
    // OktPrClosePage.
    const double x = points(r.page.left - r.paper.left, r.horizontal_resolution);
    const double y = points(r.paper.bottom - r.page.bottom, r.vertical_resolution);
    emit(job, format("%%%%Page: %d %d\nsave\n%.4f %.4f translate %.6f %.6f scale\n", job.pages, job.pages, x,
                     y, 72.0 / std::max<int16_t>(1, r.horizontal_resolution),
                     72.0 / std::max<int16_t>(1, r.vertical_resolution)));
}

// The band's pixels as image data, unless nothing was drawn into it.
void write_band(PrintJob& job)
{
    const int32_t w = job.band_rect.right - job.band_rect.left;
    const int32_t h = job.band_rect.bottom - job.band_rect.top;
    if (w <= 0 || h <= 0)
        return;
    // The top byte of a pixel carries no colour, so it is left out of the test for white.
    const bool blank = std::all_of(job.band.begin(), job.band.begin() + size_t(w) * h,
                                   [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; });
    if (blank)
        return;
    // PostScript counts y upwards, so the band is placed by its bottom edge: on a page 3150 rows
    // high, rows 0 to 436 start at y = 2714. The -h and h in the image matrix put the first row of
    // data at the top.
    emit(job, format("gsave %d %d translate %d %d scale\n%d %d 8 [%d 0 0 -%d 0 %d]\n"
                     "currentfile /ASCIIHexDecode filter false 3 colorimage\n",
                     int(job.band_rect.left), int(page_height(job) - job.band_rect.bottom), int(w), int(h),
                     int(w), int(h), int(w), int(h), int(h)));
    std::vector<uint8_t> rgb(size_t(w) * 3);
    std::vector<char> hex(okt_hex_lines_size(rgb.size()));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = job.band.data() + size_t(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            rgb[size_t(x) * 3] = uint8_t(row[x] >> 16);
            rgb[size_t(x) * 3 + 1] = uint8_t(row[x] >> 8);
            rgb[size_t(x) * 3 + 2] = uint8_t(row[x]);
        }
        // A call for each pixel row lets one row's buffers serve the whole band.
        emit(job, hex.data(), okt_hex_lines(rgb.data(), rgb.size(), hex.data()));
    }
    // The `>` ends the ASCIIHexDecode data; without it the filter would read on into the operators
    // that follow.
    emit(job, ">\ngrestore\n");
}

// Makes `rect` the band: white pixels the port draws into.
void set_band(PrintJob& job, const OktRect& rect)
{
    job.band_rect = rect;
    const size_t n = size_t(std::max(0, rect.right - rect.left)) * std::max(0, rect.bottom - rect.top);
    // The assignment can move the storage, so baseAddr is taken again after it. An empty rectangle
    // leaves no pixels, and write_band then writes nothing.
    job.band.assign(n, 0xFFFFFFFF);
    job.band_map.baseAddr = job.band.data();
    job.band_map.rowBytes = int16_t(kOktPixMapFlag | (((rect.right - rect.left) * 4) & kOktRowBytesMask));
    job.band_map.bounds = rect;
}

// Band rows for the page's width.
int16_t band_rows(const PrintJob& job)
{
    // A page 2400 dots wide takes 9600 bytes a row, so 4194304 / 9600 gives 436 rows. A narrow
    // page stops at its own height, and a very wide one still gets one row.
    const int32_t row_bytes = std::max<int32_t>(1, page_width(job)) * 4;
    return int16_t(std::clamp<int32_t>(kBandBytes / row_bytes, 1, std::max<int16_t>(1, page_height(job))));
}

void discard(std::unique_ptr<PrintJob>& job)
{
    // `path` is set for queue jobs alone, so the temporary document is removed while a file
    // destination stays.
    if (job && !job->path.empty())
        (void)unlink(job->path.c_str());
    job.reset();
}

// Hands the finished document on; false when that failed.
bool hand_on(PrintJob& job)
{
    // The commit comes first because the queue is given the document by its path; a file
    // destination needs nothing beyond it.
    if (job.error != 0 || job.writer.commit() != 0)
        return false;
    if (job.destination.to_file)
        return true;
    return OktPrSubmitToQueue(job.destination.name, job.path.c_str(), job.title.c_str()) == 0;
}

void finish(std::unique_ptr<PrintJob>& job)
{
    if (!job)
        return;
    // An error already set keeps the document from being committed or queued; the job is dropped
    // on either outcome.
    if (OktPrError() == 0 && !hand_on(*job))
        OktPrSetError(kOktPrNotAvailable);
    discard(job);
}

} // namespace

void OktPrSetDestination(const OktPrDestination& destination)
{
    g_destination = destination;
}

const OktPrDestination& OktPrGetDestination()
{
    return g_destination;
}

void OktSetPrintDocName(const uint8_t* name)
{
    g_doc_name = name != nullptr ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : "";
}

OktPort* OktPrOpenDoc(OktHandle record, OktPort* /*port*/, void* /*buffer*/)
{
    discard(g_job);
    if (g_destination.name.empty()) {
        // No printer chosen yet (a job without the dialog): the default queue.
        const std::vector<std::string> queues = OktPrQueues();
        if (!queues.empty())
            g_destination = OktPrDestination{false, queues.front()};
    }
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize ||
        g_destination.name.empty()) {
        OktPrSetError(kOktPrNotAvailable);
        return nullptr;
    }
    auto job = std::make_unique<PrintJob>();
    // The job works from its own copy, so later changes to the handle do not reach it.
    job->record = *reinterpret_cast<const OktPrintRecord*>(*record);
    job->destination = g_destination;
    job->title = g_doc_name;
    std::string target = g_destination.name;
    if (!g_destination.to_file) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/lumarti8-job-XXXXXX";
        // mkstemp writes the name it picks over the X's, so it needs a writable, terminated
        // buffer. Its descriptor is closed at once, as the writer opens the file by name.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            OktPrSetError(kOktPrNotAvailable);
            return nullptr;
        }
        (void)close(fd);
        job->path = target = name.data();
    }
    // The page size is tested before the open, so a page without area never opens the target.
    if (page_width(*job) <= 0 || page_height(*job) <= 0 || job->writer.open(target) != 0) {
        discard(job);
        OktPrSetError(kOktPrNotAvailable);
        return nullptr;
    }
    OktPrSetError(0);
    write_header(*job);
    // The port's regions stay null, which means no limit: drawing is bounded by the page rectangle
    // and the band map's bounds. The depth must be 32 because drawing ignores maps of other
    // depths.
    job->port.portRect = job->record.page;
    job->port.portPixMap = &job->band_map;
    job->band_map.pixelSize = 32;
    OktGetPort(&job->previous);
    g_job = std::move(job);
    OktSetPort(&g_job->port);
    return &g_job->port;
}

void OktPrOpenPage(OktPort* port, const OktRect* /*frame*/)
{
    if (!g_job || port != &g_job->port || g_job->page_open)
        return;
    g_job->page_open = true;
    g_job->band_given = false;
    write_page_start(*g_job);
    const OktRect page = g_job->record.page;
    // Without bands the whole page is one; with them the first band.
    OktRect first = page;
    if (OktPrBanding())
        first.bottom = int16_t(page.top + band_rows(*g_job));
    set_band(*g_job, first);
}

void OktPrintPrepare()
{
    if (g_job)
        OktSetPort(&g_job->port);
}

void OktNextPrintBand(OktRect* band)
{
    if (band == nullptr)
        return;
    *band = OktRect{};
    if (!g_job || !g_job->page_open)
        return;
    PrintJob& job = *g_job;
    // OktPrOpenPage has already set the first band, so the first call only hands it out. Each
    // later call writes the band just drawn before set_band clears its pixels.
    if (!job.band_given) {
        job.band_given = true;
        *band = job.band_rect;
        return;
    }
    write_band(job);
    const OktRect page = job.record.page;
    if (job.band_rect.bottom >= page.bottom) {
        // A page of 3150 rows in bands of 436 takes eight calls, the last for rows 3052 to 3150.
        // The ninth returns an empty rectangle and leaves an empty band, so neither another call
        // nor OktPrClosePage writes the last band twice.
        set_band(job, OktRect{page.bottom, page.left, page.bottom, page.right});
        return;
    }
    OktRect next = page;
    next.top = job.band_rect.bottom;
    next.bottom = int16_t(std::min<int32_t>(page.bottom, next.top + band_rows(job)));
    set_band(job, next);
    *band = next;
}

void OktPrClosePage(OktPort* port)
{
    if (!g_job || port != &g_job->port || !g_job->page_open)
        return;
    PrintJob& job = *g_job;
    // This is the whole page when no bands were asked for, or the band still unwritten if the
    // caller stopped early.
    write_band(job);
    set_band(job, OktRect{});
    // The line feed keeps the caller's last PostScript token apart from `restore`, which also
    // undoes a `gsave` left open.
    if (job.postscript)
        emit(job, "\n");
    job.postscript = false;
    emit(job, "restore\nshowpage\n");
    job.page_open = false;
    flush(job);
    if (job.error != 0)
        OktPrSetError(kOktPrNotAvailable);
}

void OktPrCloseDoc(OktPort* port)
{
    if (!g_job || port != &g_job->port)
        return;
    PrintJob& job = *g_job;
    if (job.page_open)
        OktPrClosePage(port);
    emit(job, format("%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", job.pages));
    flush(job);
    OktPort* current = nullptr;
    OktGetPort(&current);
    // The earlier port comes back only if the job's is still current, and before finish can free
    // the job that holds it.
    if (current == &job.port)
        OktSetPort(job.previous);
    job.closed = true;
    if (job.record.spooling == 1 && OktPrError() == 0)
        return; // OktPrPicFile hands it on
    finish(g_job);
}

void OktPrPicFile(OktHandle /*record*/)
{
    // A job still being drawn is left alone, and after finish g_job is null, so a second call does
    // nothing.
    if (g_job && g_job->closed)
        finish(g_job);
}

void OktPicComment(int16_t kind, int16_t size, OktHandle data)
{
    OktPort* current = nullptr;
    OktGetPort(&current);
    if (!g_job || current != &g_job->port || !g_job->page_open)
        return;
    PrintJob& job = *g_job;
    switch (kind) {
    case kOktPostScriptBegin:
        job.postscript = true;
        emit(job, "gsave\n");
        return;
    case kOktPostScriptEnd:
        if (job.postscript)
            emit(job, "\ngrestore\n");
        job.postscript = false;
        return;
    case kOktPostScriptHandle:
        if (job.postscript && data != nullptr && *data != nullptr && size > 0) {
            // The stated size is capped by the handle's: 500 with a 200-byte handle emits 200
            // bytes.
            const int32_t n = std::min<int32_t>(size, OktGetHandleSize(data));
            emit(job, static_cast<const char*>(*data), size_t(n));
        }
        return;
    default:
        return;
    }
}
