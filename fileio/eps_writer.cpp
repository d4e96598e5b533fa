// fileio/eps_writer.cpp: the EPS and DCS save: the set of files, the main
// file's header and PostScript head, the plates' and the composite's image
// sections, the preview, and the commit of the whole set.
#include "fileio/eps_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

#include "fileio/doc_container.h"
#include "fileio/doc_writer.h"
#include "fileio/eps_services.h"
#include "fileio/eps_writer_internal.h"
#include "fileio/separations.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dates.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/plat_codepage.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr uint32_t kEpsFileType = 0x45505346; // 'EPSF'
constexpr uint32_t kEpsCreator = 0x51575637;  // 'QWV7'
// The preview's size limit, reckoned at 4 bytes a pixel although the TIFF stores 3.
constexpr int64_t kPreviewPixelBytes = 512000;
constexpr int32_t kLargestSide = 16382;
constexpr int32_t kMainSlotBytes = 1 << 20;

// Plate suffixes of string list 3 in the order the plates are made, and the
// stream each one feeds.
struct PlateFile {
    int16_t suffix, stream;
};
// A save uses the first plate_count entries: four for CMYK, six for hexachrome. In both cases
// their streams are exactly 1 to plate_count, which commit() relies on when it walks the streams
// by number. Plate names and their PostScript items follow this table's order, not the stream
// order.
constexpr PlateFile kPlateFiles[] = {
    {22, kEpsBlackPlate}, {23, kEpsYellowPlate}, {24, kEpsMagentaPlate},
    {25, kEpsCyanPlate},  {62, kEpsHexPlate5},   {63, kEpsHexPlate6},
};

// Text from a name for a PostScript line: control characters would end the
// line (and start a line of code), so they become '?'.
std::string eps_line_safe(const uint8_t* counted)
{
    // The first byte is the length, so the text needs no terminator.
    std::string text(reinterpret_cast<const char*>(counted + 1), counted[0]);
    for (char& c : text)
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F)
            c = '?';
    return text;
}

int16_t eps_creation_alert(int err)
{
    if (err == EMFILE || err == ENFILE)
        return kAlertDocTooManyFiles;
    return err == ENOSPC || err == EDQUOT ? kAlertDocDiskFull : kAlertDocCannotCreate;
}

// The UTF-8 path of `name` in the document's folder, or false.
bool eps_path_beside(const DocumentRecord* document, const uint8_t* name, std::string* out)
{
    char buffer[4096];
    if (OktGetFullPath(document->file_volume, document->file_parent, nullptr, buffer, sizeof buffer) != 0)
        return false;
    std::string folder, leaf;
    if (!plat_system_to_utf8(buffer, std::strlen(buffer), &folder) ||
        !plat_system_to_utf8(reinterpret_cast<const char*>(name + 1), name[0], &leaf))
        return false;
    *out = folder + "/" + leaf;
    return true;
}

// Everything a save holds, let go on every way out; the files of the set are
// deleted unless committed.
class EpsSaveRun {
  public:
    // The line and image writers find the running save through this pointer, so a second run must
    // not start while one is alive.
    EpsSaveRun() { g_eps_save = &save_; }
    ~EpsSaveRun()
    {
        // After a commit the plates' streams have no writer left and main_open_ is false, so these
        // steps delete nothing that was renamed. On an early return they remove whatever had been
        // opened by then. The global pointer is cleared last.
        for (EpsStream& stream : save_.streams)
            stream.discard();
        if (main_open_)
            discard_output_file();
        if (pool_)
            free_io_buffer_pool();
        release_separation_tables_if(loaded_here_);
        g_eps_save = nullptr;
    }
    EpsSaveRun(const EpsSaveRun&) = delete;
    EpsSaveRun& operator=(const EpsSaveRun&) = delete;

    EpsSave& save() { return save_; }
    bool load_model();
    bool open_files(DocumentRecord* picture, int64_t room);
    bool commit();

  private:
    EpsSave save_;
    bool loaded_here_ = false;
    bool main_open_ = false;
    bool pool_ = false;
};

bool EpsSaveRun::load_model()
{
    uint8_t name[256] = {};
    OktGetIndString(name, kSeparationsNameList, kSeparationsNameItem);
    // Remembers whether this save loaded the tables, which the destructor passes on when it
    // releases them.
    return ensure_separation_tables(name, &loaded_here_);
}

bool EpsSaveRun::open_files(DocumentRecord* picture, int64_t room)
{
    // The main file is renamed last: a folder in its place would fail the
    // set after the plates were replaced.
    std::string main_path;
    struct stat existing {};
    // If the path cannot be worked out the check is skipped, and create_output_file decides
    // whether the save can go on.
    if (eps_path_beside(picture, picture->file_name, &main_path) &&
        ::stat(main_path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        alert_message(kAlertDocCannotCreate);
        return false;
    }
    if (!create_output_file(picture, int32_t(std::min<int64_t>(room, 0x7FFFFFFF)), kEpsFileType, kEpsCreator))
        return false;
    // Set as soon as the output file exists, so that a failure with a plate or the buffers below
    // still discards it.
    main_open_ = true;
    for (int16_t i = 0; i < save_.plate_count; ++i) {
        uint8_t suffix[256] = {}, name[256] = {};
        OktGetIndString(suffix, kEpsFileNamesList, kPlateFiles[i].suffix);
        eps_plate_name(picture->file_name, suffix, name);
        std::string path;
        if (!eps_path_beside(picture, name, &path)) {
            alert_message(kAlertDocCannotCreate);
            return false;
        }
        if (const int err = save_.streams[kPlateFiles[i].stream].open_plate(path)) {
            alert_message(eps_creation_alert(err));
            return false;
        }
    }
    pool_ = alloc_io_buffer_pool(-kMainSlotBytes);
    if (!pool_) {
        alert_message(kAlertDocNoMemory);
        return false;
    }
    BufferedFile* file = output_file();
    file->BeginWrite(0, 1);
    save_.streams[kEpsMainStream].attach(file);
    return true;
}

// Every file complete and flushed before any is renamed: the plates, then
// the main file.
bool EpsSaveRun::commit()
{
    // Flushing brings out write errors, such as a full disk, while the old files are still in
    // place. Renaming inside this loop could replace one plate before another was found to be
    // incomplete. The main file's errors are not looked at here; the caller checks them before it
    // calls.
    for (int16_t p = 1; p <= save_.plate_count; ++p) {
        save_.streams[p].flush();
        if (!save_.streams[p].ok())
            return false;
    }
    for (int16_t p = 1; p <= save_.plate_count; ++p)
        if (save_.streams[p].commit() != 0)
            return false;
    // Cleared before the call, so the destructor leaves the output file alone whatever the commit
    // returns.
    main_open_ = false;
    return commit_output_file();
}

void eps_write_date_line()
{
    OktDateTimeRec now;
    OktGetTime(&now);
    uint32_t secs = 0;
    OktDate2Secs(&now, &secs);
    uint8_t date[256] = {}, time[256] = {};
    OktDateString(secs, kOktShortDate, date);
    OktTimeString(secs, true, time);
    // The date and time strings come from the system's formatting, so they pass through the same
    // filter as names before they enter a PostScript line.
    eps_format_item(kPsCreationDate, kEpsMainAndPlates, eps_line_safe(date).c_str(),
                    eps_line_safe(time).c_str());
}

// Writes the opening lines of every file in one pass: the target code of each call decides whether
// a line goes to the main file, one plate or all of them. The order of the calls is therefore the
// order of the lines in each file. plate_names must be filled in kPlateFiles order.
void eps_write_head(const EpsSave& save, const DocumentRecord* picture, const EpsLayout& layout,
                    const uint8_t plate_names[][256])
{
    eps_write_item(kPsFirstLine, kEpsMainAndPlates);
    eps_write_item(kPsCreator, kEpsMainAndPlates);
    eps_format_item(kPsTitle, kEpsMainAndPlates, eps_line_safe(picture->file_name).c_str());
    eps_write_date_line();
    eps_format_item(kPsBoundingBox, kEpsMainAndPlates, int(layout.page_width), int(layout.page_height));
    if (!save.options.on(kEpsLeaveOutLine77))
        eps_write_item(kPsLine77, kEpsMainAndPlates);
    eps_write_item(kPsProcessColors, kEpsMainStream);
    if (save.hexachrome) {
        for (int16_t item = kPsFirstHexHead; item < kPsFirstHexHead + 4; ++item)
            eps_write_item(item, kEpsMainStream);
        // Items 94 to 99 pair with the names by index, so the first gets the black plate's name
        // and the last that of hexachrome plate 6.
        for (int16_t i = 0; i < 6; ++i)
            eps_format_item(int16_t(kPsFirstHexPlateName + i), kEpsMainStream,
                            eps_line_safe(plate_names[i]).c_str());
    } else {
        eps_write_item(kPsBlackPlateSetup, kEpsBlackPlate);
        eps_write_item(kPsYellowPlateSetup, kEpsYellowPlate);
        eps_write_item(kPsMagentaPlateSetup, kEpsMagentaPlate);
        eps_write_item(kPsCyanPlateSetup, kEpsCyanPlate);
        // Items 83 to 86 run black, yellow, magenta, cyan, as the names do.
        for (int16_t i = 0; i < 4; ++i)
            eps_format_item(int16_t(kPsFirstPlateName + i), kEpsMainStream,
                            eps_line_safe(plate_names[i]).c_str());
        eps_write_item(kPsPages, kEpsMainAndPlates);
    }
    // With hex encoding every file is declared 7-bit. Otherwise the plates are declared binary,
    // and the main file only when it carries a composite, as its PostScript part has no image data
    // without one.
    if (save.options.on(kEpsHexEncoding)) {
        eps_write_item(kPsClean7Bit, kEpsMainAndPlates);
    } else {
        eps_write_item(save.options.on(kEpsComposite) ? kPsBinaryData : kPsClean7Bit, kEpsMainStream);
        eps_write_item(kPsBinaryData, kEpsEveryPlate);
    }
    eps_write_item(kPsEndComments, kEpsMainAndPlates);
}

// Room the set may take on the disk: the image data of the plates, the
// preview and the composite, and a little for the text.
int64_t eps_bytes_needed(const EpsSave& save, const DocumentRecord* picture, const EpsLayout& layout)
{
    const bool hex = save.options.on(kEpsHexEncoding);
    // One byte a plate for each pixel, doubled for hex digits: 4 or 6 raw, 8 or 12 in hex. The
    // 64-bit type also keeps the product below from overflowing: a raw CMYK picture of 30,000 x
    // 30,000 pixels needs 3,600,000,000 bytes, more than an int32_t holds.
    const int64_t per_pixel = hex ? (save.hexachrome ? 12 : 8) : (save.hexachrome ? 6 : 4);
    int64_t need = per_pixel * picture->width * picture->height +
                   int64_t(layout.preview_width) * layout.preview_height * 4 + 4096;
    if (save.options.on(kEpsComposite))
        need += int64_t(layout.composite_width) * layout.composite_height *
                (save.options.on(kEpsColorComposite) ? 4 : 1);
    return need;
}

} // namespace

// For 3000 x 2000 pixels at 300 per inch the scale is 0.24, so the page is 720 x 480 points and
// the composite 720 x 480 pixels. At 4 bytes a pixel that page takes 1,382,400 bytes, over the
// preview's limit; d becomes 164 and the preview 440 x 293.
EpsLayout eps_layout(int32_t width, int32_t height, double resolution)
{
    EpsLayout layout;
    // A zero, negative, infinite or NaN resolution counts as 72 per inch, one point a pixel.
    layout.scale = resolution > 0 && std::isfinite(resolution) ? 72.0 / resolution : 1.0;
    // The composite is never enlarged: at 36 per inch a picture 100 pixels wide has a page of 200
    // points but a composite of 100 pixels.
    const double shrink = std::min(1.0, layout.scale);
    layout.composite_width = std::max<int32_t>(1, int32_t(width * shrink));
    layout.composite_height = std::max<int32_t>(1, int32_t(height * shrink));
    layout.page_width = std::max<int32_t>(1, int32_t(std::lround(width * layout.scale)));
    layout.page_height = std::max<int32_t>(1, int32_t(std::lround(height * layout.scale)));
    int64_t pw = layout.page_width, ph = layout.page_height;
    if (pw * ph * 4 > kPreviewPixelBytes) {
        // The divisor in percent. The branch is taken only above the limit, so the root is below 1
        // and d is at least 100, never zero. It is truncated and the sides are rounded up, so the
        // result can pass the limit a little: 440 x 293 x 4 is 515,680.
        const int64_t d = int64_t(100.0 / std::sqrt(double(kPreviewPixelBytes) / double(pw * ph * 4)));
        pw = (pw * 100 + d - 1) / d;
        ph = (ph * 100 + d - 1) / d;
    }
    // The preview's sides are TIFF shorts and resampler rows.
    layout.preview_width = int32_t(std::clamp<int64_t>(pw, 1, kLargestSide));
    layout.preview_height = int32_t(std::clamp<int64_t>(ph, 1, kLargestSide));
    return layout;
}

void eps_store_header(uint8_t out[kEpsHeaderSize], uint32_t postscript_length, uint32_t preview_offset,
                      uint32_t preview_length)
{
    // The fields are stored low byte first, so 0xC6D3D0C5 appears in the file as C5 D0 D3 C6. The
    // last one puts FF FF in the checksum's place, followed by two zero bytes.
    const uint32_t fields[8] = {0xC6D3D0C5u, uint32_t(kEpsHeaderSize), postscript_length, 0,
                                0,           preview_offset,           preview_length,    0x0000FFFFu};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            out[i * 4 + b] = uint8_t(fields[i] >> (8 * b));
}

// With "photo.eps" the length is 9 and byte 6 is the dot, so the stem is the 5 bytes of "photo".
// In "a.jpeg" the dot is not fourth from the end, so the whole name stays and the suffix follows
// it. `out` must not overlap either input, as the bytes go over with memcpy.
void eps_plate_name(const uint8_t* main_name, const uint8_t* suffix, uint8_t* out)
{
    size_t stem = main_name[0];
    if (stem >= 4 && main_name[stem - 3] == '.')
        stem -= 4;
    // The suffix is kept whole and the stem gives way, so the sum below still fits the one length
    // byte.
    stem = std::min<size_t>(stem, 255 - size_t(suffix[0]));
    std::memcpy(out + 1, main_name + 1, stem);
    std::memcpy(out + 1 + stem, suffix + 1, suffix[0]);
    out[0] = uint8_t(stem + suffix[0]);
}

// Runs the save in a fixed order: options, separation tables, opening the files, a blank header,
// the PostScript head, the image sections, the preview, the real header and the commit. Each
// return after `run` exists goes through its destructor, which removes what was not committed, so
// an early exit needs no cleanup of its own.
int16_t write_eps_dcs_file(DocumentRecord* picture, bool interactive)
{
    if (picture == nullptr || picture->width < 1 || picture->height < 1)
        return kEpsFailed;
    EpsSaveRun run;
    EpsSave& save = run.save();
    // The plate count must be settled before open_files and the head, which both loop over it. The
    // service in use answers false, so a save makes four plates.
    save.hexachrome = color_plugin_offers_hexachrome(kSeparationsConversion);
    save.plate_count = save.hexachrome ? 6 : 4;
    if (interactive && eps_options().show_dialog != 0 && !eps_options_dialog())
        return kEpsCancelled;
    // Copied after the dialog, so the user's changes count; the rest of the save reads this copy.
    save.options = eps_options();
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    const EpsLayout layout = eps_layout(picture->width, picture->height, picture->resolution);
    if (!run.load_model()) {
        alert_message(kAlertDocNoMemory);
        return kEpsFailed;
    }
    if (!run.open_files(picture, eps_bytes_needed(save, picture, layout)))
        return kEpsFailed;
    uint8_t plate_names[6][256] = {};
    for (int16_t i = 0; i < save.plate_count; ++i) {
        uint8_t suffix[256] = {};
        OktGetIndString(suffix, kEpsFileNamesList, kPlateFiles[i].suffix);
        eps_plate_name(picture->file_name, suffix, plate_names[i]);
    }
    uint8_t header[kEpsHeaderSize];
    // The lengths are not known yet. The zeros hold the first 32 bytes, so the PostScript starts
    // at its final offset.
    eps_store_header(header, 0, 0, 0);
    save.streams[kEpsMainStream].write(header, kEpsHeaderSize);
    eps_write_head(save, picture, layout, plate_names);
    const bool composite = save.options.on(kEpsComposite);
    const bool grey = !save.options.on(kEpsColorComposite);
    int16_t section = 0;
    // At 72 pixels per inch or fewer the composite has the picture's own size, and one pass over
    // the picture serves both plates and composite. Any other composite is resampled in a second
    // pass, after the plates' section has succeeded.
    if (composite && layout.composite_width == picture->width && layout.composite_height == picture->height) {
        section = eps_write_plates_and_composite(picture, picture->height, picture->width, layout.page_width,
                                                 layout.page_height, grey);
    } else {
        section = eps_write_image_section(picture, picture->height, picture->width, picture->height,
                                          picture->width, layout.page_width, layout.page_height, false, true);
        if (section == 0 && composite)
            section = eps_write_image_section(picture, layout.composite_height, layout.composite_width,
                                              picture->height, picture->width, layout.page_width,
                                              layout.page_height, grey, false);
        else if (section == 0)
            eps_write_item(kPsNoComposite, kEpsMainStream);
    }
    if (section != 0) {
        // Running out of memory is reported here; a cancelled section returns without an alert.
        if (section == kEpsSectionFailed)
            alert_message(kAlertDocNoMemory);
        return section == kEpsSectionCancelled ? kEpsCancelled : kEpsFailed;
    }
    BufferedFile* file = output_file();
    // The end of the PostScript is the start of the preview, so nothing may be written to the main
    // file between this reading and the preview.
    const int32_t preview_offset = file->Position();
    if (!eps_write_preview(picture, layout.preview_width, layout.preview_height)) {
        alert_message(kAlertDocNoMemory);
        return kEpsFailed;
    }
    file->Flush();
    const int32_t preview_length = file->Position() - preview_offset;
    // The PostScript starts after the header: with the preview at 50,032 its length is 50,000.
    eps_store_header(header, uint32_t(preview_offset - kEpsHeaderSize), uint32_t(preview_offset),
                     uint32_t(preview_length));
    doc_write_at(file, 0, header, kEpsHeaderSize);
    // The main file's error is tested first because commit() checks only the plates before it
    // starts to rename.
    if (file->stickyError != 0 || !run.commit()) {
        alert_message(kAlertDocDiskFull);
        return kEpsFailed;
    }
    return kEpsWritten;
}
