// tests/layers/selection_marquee_fixture.h: a front document whose mask bytes
// the cases draw, with the marquee's outline read back as segments in
// half-pixel units.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "layers/selection_marquee.h"
#include "platform/okt_memory.h"
#include "tests/layers/selection_fixture.h"

namespace marquee_test {

// A segment in half pixels: (x0, y0) -> (x1, y1), each coordinate x 2.
struct HalfSegment {
    int32_t x0, y0, x1, y1;
    friend bool operator==(const HalfSegment&, const HalfSegment&) = default;
    friend std::ostream& operator<<(std::ostream& out, const HalfSegment& s)
    {
        return out << "(" << s.x0 << "," << s.y0 << ")->(" << s.x1 << "," << s.y1 << ")";
    }
};

// A rectangle of canvas pixels given one mask byte.
struct MaskArea {
    OktRect area;
    uint8_t mask;
};

class MarqueeTest : public SelectionTest {
  protected:
    void TearDown() override
    {
        OktSetMemoryBudget(0);
        free_marquee_pools(document_);
        SelectionTest::TearDown();
    }

    void paint_mask(const MaskArea& paint)
    {
        for (int16_t y = paint.area.top; y < paint.area.bottom; ++y)
            for (int16_t x = paint.area.left; x < paint.area.right; ++x)
                put_canvas(x, y, uint32_t(paint.mask) << 24 | 0x102030u);
    }

    CircularList* outline()
    {
        MarqueePools* pools = marquee_lists(document_);
        EXPECT_NE(pools, nullptr);
        return pools != nullptr ? &pools->marquee_outline : nullptr;
    }

    static std::vector<HalfSegment> half_segments(const CircularList* list)
    {
        std::vector<HalfSegment> result;
        for (const CircularList* node = list->next; node != list; node = node->next) {
            const MarqueeSegment* s = static_cast<const MarqueeSegment*>(node);
            result.push_back({s->x0 / 0x8000, s->y0 / 0x8000, s->x1 / 0x8000, s->y1 / 0x8000});
        }
        return result;
    }

    int32_t pool_count() { return list_count(&document_->marquee_pools->marquee_pool_list); }
    int32_t free_count() { return list_count(&document_->marquee_pools->marquee_free_list); }
};

} // namespace marquee_test
