// Cloning the front document: a flat copy of what it shows, or another file
// opened with the front document as its clone source.
#include "fileio/document_commands.h"

#include <cstring>

#include "fileio/document_script_commands.h"
#include "layers/row_compositor.h"
#include "mosaic/clone_source.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/progress.h"

namespace {

// Makes the front document the clone source, then either opens a given file or shows a flat copy
// of the picture in a new window. The copy is built in order: name, empty record, composited
// pixels, window, final settings, script token. A script token is recorded only after success.
// Until the window is opened, a failed copy is released here; from then on the window code owns
// the record.
constexpr uint32_t kClonePixelOpaque = 0xFF000000u;

// A new document of the source's size and settings in its folder.
DocumentRecord* new_clone_of(const DocumentRecord& source, const uint8_t* name)
{
    OktFileSpec spec{};
    spec.volume = source.file_volume;
    spec.parID = source.file_parent;
    // Names are counted strings: the length byte plus that many characters, so a name of length 5
    // copies 6 bytes.
    std::memcpy(spec.name, name, size_t(name[0]) + 1);
    DocumentRecord* clone =
        new_document_record(source.width, source.height, source.resolution, source.unit_codes[0],
                            source.unit_codes[1], source.unit_codes[2], source.paper_color, &spec, 1);
    if (clone == nullptr)
        return nullptr;
    std::memcpy(clone->file_name, name, size_t(name[0]) + 1);
    clone->file_volume = source.file_volume;
    clone->file_parent = source.file_parent;
    clone->save_option = source.save_option;
    clone->save_format = source.save_format;
    return clone;
}

// Copies the composited picture of `source` into the clone's canvas, every
// pixel opaque, a row at a time.
bool copy_composite(DocumentRecord* source, DocumentRecord* clone)
{
    // One buffer of 4 bytes per pixel serves every row.
    auto* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(source->width) * 4));
    if (row == nullptr) {
        (void)alert_message(kAlertNoMemory);
        return false;
    }
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kCloneProgressTitle);
    progress_begin(title);
    (void)composite_reset_row_cache();
    bool written = true;
    // The first row that cannot be stored ends the loop. Progress is a fraction of 65536: in a
    // picture 1000 rows high, y = 499 gives 32768, and the last row's 65536 is held to 65535 so
    // that it does not wrap to 0 in 16 bits.
    for (int16_t y = 0; y < source->height && written; ++y) {
        composite_row(source, y, 0, source->width, row, 0);
        // Sets the top byte and keeps the colour: 0x00204060 becomes 0xFF204060.
        for (int16_t x = 0; x < source->width; ++x)
            row[x] |= kClonePixelOpaque;
        written = tile_grid_put_row(&clone->color_plane, y, 0, source->width, row);
        (void)progress_update(uint16_t(std::min<int32_t>(0xFFFF, (int32_t(y) + 1) * 65536 / source->height)),
                              0);
    }
    // Reached after a failed row too, so compositing and progress are closed before the alert.
    composite_end();
    progress_end();
    OktDisposePtr(reinterpret_cast<char*>(row));
    if (!written)
        (void)alert_message(kAlertNoMemory);
    else
        picture_pad_edge_tiles(clone);
    return written;
}

bool clone_routine(const CommandCall& call)
{
    // With no spec, the front document is cloned even when the modifiers contain kCloneOpenFlag.
    clone_document(int16_t(call.request.modifiers), nullptr, false);
    return true;
}

} // namespace

void clone_document(int16_t flags, OktFileSpec* spec, bool)
{
    DocumentRecord* source = front_document();
    if (front_document_window() == nullptr || source == nullptr)
        return;
    // Must come before the opening below, which changes the front document; the source stays set
    // even if that fails.
    set_clone_source_document(source);
    if ((flags & kCloneOpenFlag) != 0 && spec != nullptr) {
        if (open_document_and_show(spec, false))
            if (const DocumentRecord* opened = front_document())
                record_clone_open_token(opened->file_name);
        return;
    }
    uint8_t format[256];
    uint8_t name[256];
    OktGetIndString(format, kGeneralMessagesList, kCloneNameFormat);
    clone_name_for(format, source->file_name, name);
    DocumentRecord* clone = new_clone_of(*source, name);
    if (clone == nullptr) {
        (void)alert_message(kAlertDocumentNotMade);
        return;
    }
    if (!copy_composite(source, clone)) {
        // No window holds the clone yet, so it is released here.
        picture_release(clone);
        return;
    }
    if (!open_document_window(clone))
        return; // the window code has released the document
    clone->has_selection = 0;
    clone->selection_from_paths = 0;
    clone->paper_color = source->paper_color;
    record_clone_token();
}

void bind_clone_document_command()
{
    bind_command_routine("clone_document", clone_routine);
}
