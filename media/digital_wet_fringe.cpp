// media/digital_wet_fringe.cpp: the rows of the owner's colour plane, the
// fringe pass and the driver that runs the passes and redraws.
#include <algorithm>
#include <memory>

#include "brush/variant_record.h"
#include "media/digital_wet.h"
#include "media/digital_wet_internal.h"
#include "platform/okt_cursors.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/alerts.h"

namespace digital_wet_detail {

// Mixes wet paint into an owner's colour plane, and drives the passes in order. digital_wet_run
// picks a rectangle, lets Spread blend the paint with the ground, then runs Diffuse, clears the
// paint amounts and invalidates the touched part of the document. Spread works a row at a time: it
// reads through canvas_get_row_clamped, changes the pixels that hold paint and writes back through
// canvas_put_row_clipped. The rectangles handed to the passes have inclusive maxima, unlike the
// one used for the redraw.
void show_watch_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kWetWatchCursor))
        OktSetCursor(watch);
}

} // namespace digital_wet_detail

using digital_wet_detail::DensityTables;

// A top byte of 0xFF means fully transparent, so only that exact value changes: 0xFF123456 becomes
// 0x00FFFFFF, while 0xFE123456 keeps its colour.
void whiten_transparent_pixels(uint32_t* row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if ((row[i] >> 24) == 0xFF)
            row[i] = 0x00FFFFFF;
}

// Pixels outside the owner repeat its nearest edge pixel, so a caller may ask for a run that
// starts before column 0 or ends past the width. An owner without area gives false and leaves
// `out` untouched; an empty run succeeds.
bool canvas_get_row_clamped(FloaterRecord* owner, int32_t row, int32_t first_column, int32_t count,
                            uint32_t* out)
{
    if (owner == nullptr || owner->height <= 0 || owner->width <= 0)
        return false;
    if (count <= 0)
        return true;
    const int32_t y = std::clamp<int32_t>(row, 0, owner->height - 1);
    const int32_t end = first_column + count;
    const int32_t x0 = std::clamp<int32_t>(first_column, 0, owner->width - 1);
    const int32_t x1 = std::clamp<int32_t>(end, x0 + 1, owner->width); // exclusive, at least one pixel
    uint32_t inside[1];
    // Null when the run misses the owner entirely. For width 10, first column -2 and count 5, x0
    // is 0 and x1 is 3, so three pixels are read to out + 2 and the first two entries are filled
    // from them afterwards.
    uint32_t* read_to = first_column <= x0 && x1 <= end ? out + (x0 - first_column) : nullptr;
    bool ok;
    if (read_to != nullptr) {
        ok = tile_grid_get_row(&owner->color_plane, int16_t(y), int16_t(x0), int16_t(x1 - x0), read_to);
    } else {
        // The whole run lies on one side of the owner: only its edge pixel is needed.
        const int32_t edge = end <= 0 ? 0 : owner->width - 1;
        ok = tile_grid_get_row(&owner->color_plane, int16_t(y), int16_t(edge), 1, inside);
        std::fill_n(out, count, inside[0]);
        return ok;
    }
    std::fill(out, read_to, read_to[0]);
    std::fill(read_to + (x1 - x0), out + count, read_to[x1 - x0 - 1]);
    return ok;
}

// Parts outside the owner are dropped and still count as success; false comes only from the tile
// write itself.
bool canvas_put_row_clipped(FloaterRecord* owner, int32_t row, int32_t first_column, int32_t count,
                            const uint32_t* data)
{
    if (owner == nullptr || row < 0 || row >= owner->height || count <= 0)
        return true;
    const int32_t x0 = std::max(first_column, 0);
    const int32_t x1 = std::min<int32_t>(first_column + count, owner->width);
    if (x1 <= x0)
        return true;
    // `data` belongs to first_column, so the pointer skips the columns clipped off at the left.
    return tile_grid_put_row(&owner->color_plane, int16_t(row), int16_t(x0), int16_t(x1 - x0),
                             data + (x0 - first_column));
}

// Replaces each pixel under wet paint with a blend of paint and ground, weighted by the curve
// entry for the paint's amount. Pixels without paint keep their value.
void DigitalWet::Spread(FloaterRecord* owner_record, const OktRect& rect, int32_t setting)
{
    if (owner_record == nullptr || owner_record->wet_paint == nullptr)
        return;
    // Maxima inclusive: the last row and column are the owner's last.
    const int32_t top = std::max<int32_t>(rect.top, 0);
    const int32_t left = std::max<int32_t>(rect.left, 0);
    const int32_t bottom = std::min<int32_t>(rect.bottom, owner_record->height - 1);
    const int32_t right = std::min<int32_t>(rect.right, owner_record->width - 1);
    if (bottom < top || right < left)
        return;
    // 0xFFFF stands for a full 1.0, which is 0x10000 in 16.16. The curve is rebuilt only when this
    // value differs from the one in use or no curve exists yet.
    const int32_t wanted = setting == 0xFFFF ? 0x10000 : setting;
    // Without its curve the pass cannot weigh any amount: it is skipped.
    if ((wanted != curve_setting || curve_ == nullptr) && !SetAmountCurve(setting)) {
        alert_message(kWetNoMemoryMessage);
        return;
    }
    const int32_t run = right - left + 1;
    // The run is clipped to the owner, so a buffer of the owner's width is long enough for it.
    const auto row = digital_wet_detail::framework_array<uint32_t>(size_t(owner_record->width));
    if (row == nullptr) {
        alert_message(kWetNoMemoryMessage);
        return;
    }
    const DensityTables t;
    const uint16_t* curve = curve_.get();
    for (int32_t y = top; y <= bottom; ++y) {
        if (!canvas_get_row_clamped(owner_record, y, left, run, row.get()))
            continue;
        bool changed = false;
        for (int32_t i = 0; i < run; ++i) {
            const uint32_t cell = GetCell(left + i, y);
            const uint32_t amount = (cell >> 24) & kWetAmountMask;
            if (amount == 0)
                continue;
            const int32_t l = curve[amount];
            const uint32_t g = row[i];
            // The top byte stays that of the ground; only the three colour bytes are blended.
            uint32_t out = g & 0xFF000000;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int32_t fm = t.f(cell, shift);
                const int32_t fg = t.f(g, shift);
                // The result keeps the paint's density and adds l/256 of what the ground has
                // beyond it. With fm 100, fg 300 and l 128 the sum is 100 + 100 = 200; where the
                // ground is no denser than the paint, the sum is just fm.
                out |= t.b(fm + ((l * std::max(0, fg - fm)) >> 8)) << shift;
            }
            row[i] = out;
            changed = true;
        }
        if (changed)
            canvas_put_row_clipped(owner_record, y, left, run, row.get());
    }
}

void DigitalWet::DiffuseInto(FloaterRecord* owner_record, DocumentRecord* document)
{
    digital_wet_run(owner_record, document, false, true, false);
}

// `limited` narrows the work to the bounds of the wet paint; otherwise the whole owner is
// processed. Without wet paint no pass runs, but the rectangle is still redrawn.
void digital_wet_run(FloaterRecord* owner, DocumentRecord* document, bool spread, bool diffuse, bool limited)
{
    if (owner == nullptr || document == nullptr)
        return;
    OktRect rect{0, 0, owner->height, owner->width};
    DigitalWet* wet = owner->wet_paint;
    // The watch while a command runs the passes over the whole owner; a
    // stroke's display keeps the brush's cursor.
    if (!limited && wet != nullptr)
        digital_wet_detail::show_watch_cursor();
    if (limited && wet != nullptr)
        wet->GetBounds(&rect);
    if (wet != nullptr) {
        if (spread)
            wet->Spread(owner, rect, digital_wet_detail::fixed_of(current_variant.wet_fringe));
        // The rectangle goes in by address, and the redraw below uses whatever it holds after this
        // call.
        if (diffuse)
            wet->Diffuse(owner, document, &rect, current_variant.post_diffuse, limited);
        // Must follow both passes, since Spread reads the amounts from the cells.
        wet->ClearAmounts();
    }
    if (rect.bottom < rect.top || rect.right < rect.left)
        return;
    // The bounds' maxima are inclusive; a layer's pixels sit at its origin.
    const int32_t dh = owner == document ? 0 : owner->h;
    const int32_t dv = owner == document ? 0 : owner->v;
    // Sums are formed in 32 bits and saturated, so a large layer offset cannot wrap round in the
    // 16-bit rectangle: 32767 + 1 stays 32767.
    const auto side = [](int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); };
    picture_invalidate_rect(document, OktRect{side(rect.top + dv), side(rect.left + dh),
                                              side(rect.bottom + 1 + dv), side(rect.right + 1 + dh)});
}

void record_diffuse_token()
{
    record_token(kDiffuseToken);
}
