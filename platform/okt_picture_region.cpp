// Region records of pictures. The full form lists, row by row from the top,
// the points where the region's membership flips compared with the row
// above: each row entry is v, the h of each point in increasing order and
// 0x7FFF; the record ends with a v of 0x7FFF. Keeping the flipped columns as
// a sorted set, every row between two entries holds the spans between
// consecutive pairs of the set, which come out left to right and never
// touching, as the regions of okt_regions.h keep them.
#include "platform/okt_pictures_internal.h"

#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace okt_pictures_internal {
namespace {

constexpr uint16_t kRectRegionSize = 10; // size and bounding box alone
constexpr int16_t kRowEnd = 0x7FFF;

// Builds `dst` band by band from the top in the canonical form of
// okt_regions.h: spans arrive left to right, empty ones are left out and
// touching ones joined, a band without spans is left out and a band equal to
// the one right above it extends that one.
class BandWriter {
  public:
    explicit BandWriter(OktRegion* dst) : dst_(dst)
    {
        dst_->bands.clear();
        dst_->spans.clear();
    }

    void span(int32_t left, int32_t right)
    {
        if (right <= left)
            return;
        if (dst_->spans.size() > first_ && dst_->spans.back().right >= left) {
            dst_->spans.back().right = int16_t(std::max<int32_t>(dst_->spans.back().right, right));
            return;
        }
        dst_->spans.push_back(OktRgnSpan{int16_t(left), int16_t(right)});
    }

    // Closes the band of the spans given since the last one.
    void end_band(int32_t top, int32_t bottom)
    {
        const uint32_t count = uint32_t(dst_->spans.size() - first_);
        if (bottom <= top || count == 0) {
            dst_->spans.resize(first_);
            return;
        }
        if (!dst_->bands.empty() && extends_last(top, count)) {
            dst_->spans.resize(first_);
            dst_->bands.back().bottom = int16_t(bottom);
            return;
        }
        dst_->bands.push_back(OktRgnBand{int16_t(top), int16_t(bottom), uint32_t(first_), count});
        first_ = dst_->spans.size();
    }

    void finish()
    {
        if (dst_->bands.empty()) {
            dst_->bounds = OktRect{};
            return;
        }
        int16_t left = INT16_MAX, right = INT16_MIN;
        for (const OktRgnBand& band : dst_->bands) {
            left = std::min(left, dst_->spans[band.first].left);
            right = std::max(right, dst_->spans[band.first + band.count - 1].right);
        }
        dst_->bounds = OktRect{dst_->bands.front().top, left, dst_->bands.back().bottom, right};
    }

  private:
    bool extends_last(int32_t top, uint32_t count) const
    {
        const OktRgnBand& last = dst_->bands.back();
        return last.bottom == top && last.count == count &&
               std::equal(dst_->spans.begin() + std::ptrdiff_t(last.first),
                          dst_->spans.begin() + std::ptrdiff_t(last.first + count),
                          dst_->spans.begin() + std::ptrdiff_t(first_));
    }

    OktRegion* dst_;
    size_t first_ = 0; // where the open band's spans start
};

// Decodes the rows of the full form from `in`, mapped and cut to `reach`.
class RowDecoder {
  public:
    RowDecoder(PictReader& in, const PictMapping& map, const OktRect& reach, OktRegion* dst)
        : in_(in), map_(map), reach_(reach), out_(dst)
    {
    }

    bool run()
    {
        bool first = true;
        int32_t above = 0; // the v of the entry before
        for (;;) {
            const int16_t v = in_.i16();
            if (!in_.ok())
                return false;
            if (v == kRowEnd)
                break;
            if (!first && v <= above)
                return false;
            if (!first)
                emit_band(above, v);
            if (!read_points())
                return false;
            flip_points();
            above = v;
            first = false;
        }
        out_.finish();
        return flipped_.empty();
    }

  private:
    bool read_points()
    {
        points_.clear();
        for (;;) {
            const int16_t h = in_.i16();
            if (!in_.ok())
                return false;
            if (h == kRowEnd)
                return points_.size() % 2 == 0;
            if (!points_.empty() && h <= points_.back())
                return false;
            points_.push_back(h);
        }
    }

    void flip_points()
    {
        next_.clear();
        std::set_symmetric_difference(flipped_.begin(), flipped_.end(), points_.begin(), points_.end(),
                                      std::back_inserter(next_));
        flipped_.swap(next_);
    }

    // The rows [top, bottom) of the picture, which hold the spans between
    // the pairs of flipped columns.
    void emit_band(int32_t top, int32_t bottom)
    {
        const int32_t t = std::max<int32_t>(map_.v(top), reach_.top);
        const int32_t b = std::min<int32_t>(map_.v(bottom), reach_.bottom);
        if (b <= t)
            return;
        for (size_t i = 0; i + 1 < flipped_.size(); i += 2)
            out_.span(std::max<int32_t>(map_.h(flipped_[i]), reach_.left),
                      std::min<int32_t>(map_.h(flipped_[i + 1]), reach_.right));
        out_.end_band(t, b);
    }

    PictReader& in_;
    const PictMapping& map_;
    OktRect reach_;
    BandWriter out_;
    std::vector<int16_t> flipped_, points_, next_;
};

} // namespace

bool read_region(const PictContext& ctx, OktRegion* dst)
{
    const uint16_t size = ctx.in.u16();
    const OktRect box = ctx.in.rect();
    if (!ctx.in.ok() || size < kRectRegionSize)
        return false;
    const uint8_t* rows = ctx.in.take(size - kRectRegionSize);
    if (!rows)
        return false;
    OktRect mappedBox = ctx.map.rect(box);
    OktSectRect(&mappedBox, &ctx.reach, &mappedBox);
    if (size == kRectRegionSize) {
        OktRectRgn(dst, &mappedBox);
        return true;
    }
    PictReader rowData(rows, size - kRectRegionSize);
    if (!RowDecoder(rowData, ctx.map, ctx.reach, dst).run())
        return false;
    // A region holds nothing outside its bounding box, whatever its rows say.
    OktRegion box_region;
    OktRectRgn(&box_region, &mappedBox);
    OktSectRgn(dst, &box_region, dst);
    return true;
}

} // namespace okt_pictures_internal
