// media/digital_wet_cells.cpp: the wet-paint object itself: its cells, wet
// bounds, flags and amount curve.
#include <algorithm>
#include <cmath>
#include <new>

#include "media/digital_wet.h"
#include "media/digital_wet_internal.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "script/recording.h"

// Keeps one 32-bit word per owner pixel and the state derived from those words: the wet bounds,
// the dry and pending flags, and the amount curve. Per-pixel access goes through CellIndex, which
// rebuilds the cells when the owner's size has changed and turns an outside position into -1, so
// reads give 0 and writes do nothing. Marking a cell wet or setting its amount or colour drops the
// dry flag. Resize and Dry both end in the same clearing, but only Dry records a script token.
DigitalWet::DigitalWet(FloaterRecord* owner_record) : owner(owner_record)
{
    if (owner != nullptr)
        Resize();
}

DigitalWet::~DigitalWet() = default;

void DigitalWet::BlockDeleter::operator()(void* block) const
{
    OktDisposePtr(block);
}

void DigitalWet::clear_all_cells()
{
    if (cells_ != nullptr)
        std::fill_n(cells_.get(), count, 0u);
    // The empty bounds are taken from width and height, so Resize has to store the new size before
    // it clears.
    ResetBounds(0);
    dry = 1;
}

void DigitalWet::Resize()
{
    cells_.reset();
    count = 0;
    height = owner != nullptr ? owner->height : 0;
    width = owner != nullptr ? owner->width : 0;
    if (height > 0 && width > 0) {
        const size_t wanted = size_t(height) * size_t(width);
        cells_ = digital_wet_detail::framework_array<uint32_t>(wanted);
        if (cells_ != nullptr)
            count = wanted;
    }
    // A resize forgets the wet paint as drying does, but it is not the
    // painter's dry: recording one here would put a "dry" inside the stroke
    // being recorded, and its replay would dry the paint that stroke laid.
    clear_all_cells();
}

ptrdiff_t DigitalWet::CellIndex(int32_t x, int32_t y)
{
    // The rebuild discards all wet paint, so an index or cell pointer obtained before a size
    // change must not be used after it.
    if (owner != nullptr && (owner->height != height || owner->width != width))
        Resize();
    if (cells_ == nullptr || x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    return ptrdiff_t(y) * width + x;
}

bool DigitalWet::IsWet(int32_t x, int32_t y)
{
    const ptrdiff_t i = CellIndex(x, y);
    return i >= 0 && (cells_[i] & kWetCellWetBit) != 0;
}

void DigitalWet::MarkWet(int32_t x, int32_t y)
{
    const ptrdiff_t i = CellIndex(x, y);
    if (i < 0)
        return;
    cells_[i] |= kWetCellWetBit;
    // From the empty state the first mark sets both ends: at (10, 5) the minima drop to 10 and 5
    // and the maxima rise from 0 to the same values.
    min_x = int16_t(std::min<int32_t>(min_x, x));
    min_y = int16_t(std::min<int32_t>(min_y, y));
    max_x = int16_t(std::max<int32_t>(max_x, x));
    max_y = int16_t(std::max<int32_t>(max_y, y));
    dry = 0;
}

void DigitalWet::ClearWet(int32_t x, int32_t y)
{
    // The bounds don't shrink and the dry flag stays, so the bounds may cover cells that are no
    // longer wet.
    if (const ptrdiff_t i = CellIndex(x, y); i >= 0)
        cells_[i] &= ~kWetCellWetBit;
}

uint8_t DigitalWet::GetAmount(int32_t x, int32_t y)
{
    const ptrdiff_t i = CellIndex(x, y);
    // The wet bit is bit 1 of the top byte, so the mask keeps it out of the amount; a stored 0xFF
    // reads back as 0xFD.
    return i < 0 ? 0 : uint8_t((cells_[i] >> 24) & kWetAmountMask);
}

void DigitalWet::SetAmount(int32_t x, int32_t y, uint8_t amount)
{
    const ptrdiff_t i = CellIndex(x, y);
    if (i < 0)
        return;
    cells_[i] =
        (cells_[i] & (kWetCellWetBit | kWetCellColorBits)) | (uint32_t(amount & kWetAmountMask) << 24);
    dry = 0;
}

void DigitalWet::ClearAmount(int32_t x, int32_t y)
{
    if (const ptrdiff_t i = CellIndex(x, y); i >= 0)
        cells_[i] &= kWetCellWetBit | kWetCellColorBits;
}

void DigitalWet::SetColor(int32_t x, int32_t y, uint32_t color)
{
    const ptrdiff_t i = CellIndex(x, y);
    if (i < 0)
        return;
    cells_[i] = (cells_[i] & ~kWetCellColorBits) | (color & kWetCellColorBits);
    dry = 0;
}

uint32_t DigitalWet::GetCell(int32_t x, int32_t y)
{
    const ptrdiff_t i = CellIndex(x, y);
    return i < 0 ? 0 : cells_[i];
}

void DigitalWet::ClearAmounts()
{
    // Through CellIndex's size check first, so a resized owner gets fresh cells.
    (void)CellIndex(0, 0);
    uint32_t* cells = cells_.get();
    for (size_t i = 0; i < count; ++i)
        cells[i] &= kWetCellWetBit | kWetCellColorBits;
    // Wet bits survive while the bounds empty, so from here the bounds cover only cells marked
    // afterwards.
    ResetBounds(0);
    dry = 0;
}

void DigitalWet::ResetBounds(uint8_t pending_value)
{
    min_x = width;
    min_y = height;
    max_x = 0;
    max_y = 0;
    pending = pending_value;
}

void DigitalWet::GetBounds(OktRect* out) const
{
    out->top = min_y;
    out->left = min_x;
    out->bottom = max_y;
    out->right = max_x;
}

void DigitalWet::Dry()
{
    clear_all_cells();
    record_token(kDryToken);
}

bool DigitalWet::SetAmountCurve(int32_t setting)
{
    if (curve_ == nullptr) {
        curve_ = digital_wet_detail::framework_array<uint16_t>(kWetCurveStorage);
        if (curve_ == nullptr)
            return false;
        std::fill_n(curve_.get(), kWetCurveStorage, uint16_t(0));
    }
    // 0xFFFF is taken as exactly 1.0, which makes the curve linear.
    curve_setting = setting == 0xFFFF ? 0x10000 : setting;
    const double p = double(curve_setting) / 65536.0;
    // Dividing by the value at k = 17 pins amounts 64 to 67 to 256 for any exponent. With p = 1, k
    // = 1 gives 15 and k = 64 gives 963; with p = 0 every entry is 256.
    const double base = std::pow(17.0 / 64.0, p);
    for (int32_t k = 1; k <= 64; ++k) {
        const double v = std::trunc(256.0 * std::pow(double(k) / 64.0, p) / base);
        // A setting beyond 0 .. 1 (a script can set one) could leave 16 bits.
        const auto entry = uint16_t(std::clamp(v, 0.0, 65535.0));
        std::fill_n(curve_.get() + 4 * (k - 1), 4, entry);
    }
    return true;
}

DigitalWet* layer_digital_wet(FloaterRecord* picture)
{
    return picture != nullptr ? picture->wet_paint : nullptr;
}
