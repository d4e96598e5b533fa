#include "text/glyph_contour.h"

#include <initializer_list>

void contour_segment_bounds(const ContourSegment& a, const ContourSegment& b, FloatRect* out)
{
    *out = {1e38f, 1e38f, -1e38f, -1e38f};
    for (const FloatVector2& p : {a.anchor, a.control_1, a.control_2, b.anchor})
        out->ExtendToPoint(p);
}
