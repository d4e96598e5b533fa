// script/script_icons.cpp: making, storing and reading script icons.
#include "script/script_icons.h"

#include "script/session.h"
#include "script/session_file.h"

#include "platform/okt_memory.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "shell/front_document.h"
#include "toolkit/be_io.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns the front picture into a 64 by 64 icon, converts icons to and from their stored bytes, and
// stores them with a script. Making an icon starts from an all-white one, over which the
// resampler's callbacks pull composited rows from the document and push reduced rows into the
// icon. Both store functions build an icon in memory and hand it to store_icon, which chooses
// between a session-file entry and a resource by the session's kind.
constexpr OktRect kIconBounds{0, 0, 64, 64};
constexpr int32_t kIconPixels = kScriptIconSide * kScriptIconSide;
constexpr int32_t kIconRectBytes = 8;

// The front picture's rows, composited, as the resampler asks for them.
struct PictureRows {
    DocumentRecord* document = nullptr;
    // The source callback is given no row number, so this counter is the only record of position:
    // rows must be requested once each, from the top down.
    int16_t next_row = 0;
};

void icon_source_row(void* context, uint32_t* row)
{
    auto* rows = static_cast<PictureRows*>(context);
    for (int16_t x = 0; x < rows->document->width; ++x)
        row[x] = composite_pixel(rows->document, x, rows->next_row);
    ++rows->next_row;
}

// The reduced rows go to the icon's top-left, as an offscreen copy leaves
// them: colour bits only.
struct IconRows {
    SessionIcon* icon = nullptr;
    // The reduced width, which may be below 64; icon pixels to the right of it keep their white
    // fill.
    int16_t width = 0;
    int16_t next_row = 0;
};

int16_t icon_sink_row(void* context, const uint32_t* row)
{
    auto* rows = static_cast<IconRows*>(context);
    // Icon rows are always 64 pixels apart whatever the reduced width, so row 2 starts at pixel
    // 128.
    uint32_t* out = rows->icon->pixels.data() + rows->next_row * kScriptIconSide;
    for (int16_t x = 0; x < rows->width; ++x)
        out[x] = row[x] & 0x00FFFFFF;
    ++rows->next_row;
    return 0;
}

bool store_icon(Session* session, const uint8_t* name, const SessionIcon& icon)
{
    // An entry's icon goes in by entry number; the name is used only for the resource form.
    if (session->kind == kSessionFileEntry)
        return session->session_file &&
               session_file_prepare_entry(session->session_file, session->entry, icon);
    if (session->kind != kSessionResourceChunks || session->resource_file < 0)
        return false;
    // The block is this function's own until it is added to the file. Detaching it after a good
    // write, or removing it after a failed one, makes it a plain handle again, so the single
    // dispose at the end fits each path.
    OktHandle block = OktNewHandle(kScriptIconBytes);
    if (!block)
        return false;
    encode_script_icon(icon, reinterpret_cast<uint8_t*>(*block));
    const int16_t saved = OktCurResFile();
    OktUseResFile(session->resource_file);
    OktSetResLoad(false);
    // An old icon the file keeps (protected) would hide a new one of its id.
    OktHandle old = OktGet1Resource(kScriptIconType, session->first_chunk_id);
    // No old icon counts as replaceable; one that cannot be removed ends the attempt before
    // anything is added.
    const bool replaceable = old == nullptr || remove_and_dispose_resource(old);
    OktSetResLoad(true);
    bool stored = replaceable;
    if (stored) {
        OktAddResource(block, kScriptIconType, session->first_chunk_id, name);
        stored = OktResError() == 0;
    }
    if (stored) {
        OktWriteResource(block);
        stored = OktResError() == 0;
        if (stored)
            OktDetachResource(block);
        else
            OktRemoveResource(block);
    }
    OktDisposeHandle(block);
    OktUseResFile(saved);
    return stored;
}

} // namespace

void expand_rgb555_pixels(const uint16_t* pixels, int32_t count, uint32_t* out)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Multiplying by 33 and dividing by 4 spreads 0 to 31 over 0 to 255: 31 gives 1023 / 4 =
        // 255, 16 gives 132, 1 gives 8.
        const uint32_t red = ((p >> 10) & 31) * 33 / 4;
        const uint32_t green = ((p >> 5) & 31) * 33 / 4;
        const uint32_t blue = (p & 31) * 33 / 4;
        out[i] = red << 16 | green << 8 | blue;
    }
}

void encode_script_icon(const SessionIcon& icon, uint8_t* bytes)
{
    store_be16(bytes + 0, uint16_t(icon.bounds.top));
    store_be16(bytes + 2, uint16_t(icon.bounds.left));
    store_be16(bytes + 4, uint16_t(icon.bounds.bottom));
    store_be16(bytes + 6, uint16_t(icon.bounds.right));
    // Pixels follow the 8 rectangle bytes: pixel 0 is at byte 8, pixel 1 at 12, and the last,
    // 4095, ends at byte 16391.
    for (int32_t i = 0; i < kIconPixels; ++i)
        store_be32(bytes + kIconRectBytes + i * 4, icon.pixels[size_t(i)]);
}

bool decode_script_icon(const uint8_t* bytes, int32_t size, SessionIcon* icon)
{
    // The least accepted is 8 + 4096 * 2 = 8200 bytes; sizes from there to 16391 are read as
    // 16-bit pixels.
    if (size < kIconRectBytes + kIconPixels * 2)
        return false;
    const OktRect bounds{int16_t(load_be16(bytes + 0)), int16_t(load_be16(bytes + 2)),
                         int16_t(load_be16(bytes + 4)), int16_t(load_be16(bytes + 6))};
    // Checked before the first write to the icon, so a refusal leaves the caller's icon as it was.
    if (bounds != kIconBounds)
        return false;
    const uint8_t* pixels = bytes + kIconRectBytes;
    icon->bounds = bounds;
    if (size >= kScriptIconBytes) {
        for (int32_t i = 0; i < kIconPixels; ++i)
            icon->pixels[size_t(i)] = load_be32(pixels + i * 4);
        return true;
    }
    // One row at a time is brought from big-endian to native order here, because
    // expand_rgb555_pixels takes native values.
    uint16_t narrow[kScriptIconSide];
    for (int32_t row = 0; row < kScriptIconSide; ++row) {
        for (int32_t x = 0; x < kScriptIconSide; ++x)
            narrow[x] = load_be16(pixels + (row * kScriptIconSide + x) * 2);
        expand_rgb555_pixels(narrow, kScriptIconSide, icon->pixels.data() + row * kScriptIconSide);
    }
    return true;
}

void make_blank_script_icon(SessionIcon* icon)
{
    icon->bounds = kIconBounds;
    icon->pixels.fill(kScriptIconWhite);
}

bool make_front_picture_icon(SessionIcon* icon)
{
    make_blank_script_icon(icon);
    DocumentRecord* document = front_document();
    // Also keeps a zero width or height out of the divisions below.
    if (!document || document->width <= 0 || document->height <= 0)
        return true;
    // The longer side becomes 64 pixels; the shorter one keeps the proportion.
    const double scale =
        std::min(double(kScriptIconSide) / document->width, double(kScriptIconSide) / document->height);
    // A 1000 by 500 picture has scale 0.064 and becomes 64 by 32. At 2000 by 10 the height works
    // out at 0.32 and rounds to 0, so the lower limit keeps one row. Small pictures are enlarged:
    // 32 by 16 also gives 64 by 32.
    const auto side = [scale](int16_t length) {
        return int16_t(std::clamp(std::lround(length * scale), 1L, long(kScriptIconSide)));
    };
    PictureRows source{document, 0};
    IconRows sink{icon, side(document->width), 0};
    ResampleRequest request;
    request.source_height = document->height;
    request.source_width = document->width;
    request.destination_height = side(document->height);
    request.destination_width = sink.width;
    request.source = icon_source_row;
    request.source_context = &source;
    request.sink = icon_sink_row;
    request.sink_context = &sink;
    request.element_type = kResamplePackedPixels;
    if (resample_rows(request) == kResampleDone)
        return true;
    // Rows may have reached the icon before the failure, so it is whitened again rather than left
    // half drawn.
    make_blank_script_icon(icon);
    return false;
}

// A picture that cannot be reduced still gets an icon stored, the all-white one; the result tells
// only whether storing worked.
bool store_session_icon(Session* session, const uint8_t* name)
{
    SessionIcon icon;
    (void)make_front_picture_icon(&icon);
    return store_icon(session, name, icon);
}

bool store_blank_session_icon(Session* session, const uint8_t* name)
{
    SessionIcon icon;
    make_blank_script_icon(&icon);
    return store_icon(session, name, icon);
}
