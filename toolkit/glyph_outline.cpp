#include "toolkit/glyph_outline.h"

#include "platform/plat_fonts.h"

#include <cmath>

namespace {

// The em square of a face that reports none.
constexpr int32_t kFallbackEmSquare = 2048;

class ContourWalker {
  public:
    ContourWalker(const QZOutlineProcs& procs, double scale, void* context)
        : procs_(procs), scale_(scale), context_(context)
    {
    }

    int32_t walk(const PlatOutlineContour& contour)
    {
        const QZOutlinePoint start = point(contour.start);
        if (procs_.moveTo)
            procs_.moveTo(start, 0, context_);
        current_ = start;
        for (const PlatOutlineRecord& record : contour.records) {
            const int32_t result = deliver(record);
            if (result != 0)
                return result;
        }
        if (current_.x != start.x || current_.y != start.y) {
            const int32_t result = line_to(start);
            if (result != 0)
                return result;
        }
        return procs_.close ? procs_.close(context_) : 0;
    }

  private:
    QZOutlinePoint point(PlatFixedPoint p) const
    {
        return QZOutlinePoint{float(double(p.x) / 65536.0 * scale_), float(double(p.y) / 65536.0 * scale_)};
    }

    int32_t deliver(const PlatOutlineRecord& record)
    {
        const auto& points = record.points;
        const size_t n = points.size();
        int32_t result = 0;
        switch (record.kind) {
        case PlatCurveKind::kLine:
            for (size_t i = 0; i < n && result == 0; ++i)
                result = line_to(point(points[i]));
            break;
        case PlatCurveKind::kQuadratic:
            for (size_t i = 0; i + 1 < n; ++i) {
                const QZOutlinePoint control = point(points[i]);
                const QZOutlinePoint next = point(points[i + 1]);
                const QZOutlinePoint end =
                    i + 2 == n ? next
                               : QZOutlinePoint{(control.x + next.x) / 2.0f, (control.y + next.y) / 2.0f};
                result = procs_.quadratic ? procs_.quadratic(control, end, context_) : 0;
                current_ = end;
            }
            break;
        case PlatCurveKind::kCubic:
            for (size_t i = 0; i + 2 < n; i += 3) {
                const QZOutlinePoint end = point(points[i + 2]);
                result =
                    procs_.cubic ? procs_.cubic(point(points[i]), point(points[i + 1]), end, context_) : 0;
                current_ = end;
            }
            break;
        }
        return result;
    }

    int32_t line_to(QZOutlinePoint p)
    {
        current_ = p;
        return procs_.lineTo ? procs_.lineTo(p, context_) : 0;
    }

    const QZOutlineProcs& procs_;
    double scale_;
    void* context_;
    QZOutlinePoint current_;
};

// Takes a flag for its lifetime when the flag was clear.
struct SharedUse {
    explicit SharedUse(bool* flag) : flag(flag), took(!*flag) { *flag = true; }
    ~SharedUse()
    {
        if (took)
            *flag = false;
    }
    SharedUse(const SharedUse&) = delete;
    SharedUse& operator=(const SharedUse&) = delete;
    bool* flag;
    bool took;
};

} // namespace

void walk_glyph_contours(const PlatGlyphOutline& outline, double scale, const QZOutlineProcs& procs,
                         void* context)
{
    ContourWalker walker(procs, scale, context);
    // A contour's result stops only that contour.
    for (const PlatOutlineContour& contour : outline.contours)
        (void)walker.walk(contour);
}

QZResult TQZFont::GetGlyphOutline(uint32_t code, QZGlyphMetrics* metrics, void* context)
{
    // Outlines from the type manager would come through the text tools'
    // binding to it; this target has no such service, so those fonts have no
    // outline source either.
    if (fontClass_ != kQZFontClassSystem || source_ != kQZFontSourceSystem)
        return kQZNoOutline;
    // One outline's blocks serve every call; a call made from inside a walk gets its own.
    static PlatGlyphOutline shared;
    static bool shared_in_use = false;
    PlatGlyphOutline own;
    const SharedUse use(&shared_in_use);
    PlatGlyphOutline& outline = use.took ? shared : own;
    switch (plat_glyph_outline(SystemFace(), uint16_t(code & 0xFFFF), &outline)) {
    case PlatOutlineStatus::kNoFontSystem:
        return kQZOutOfMemory;
    case PlatOutlineStatus::kNoFont:
    case PlatOutlineStatus::kNoGlyph:
        return kQZNoError; // nothing delivered, the advance left alone
    case PlatOutlineStatus::kOk:
        break;
    }
    const int16_t em = outline.em_square > 0 ? int16_t(outline.em_square) : int16_t(kFallbackEmSquare);
    const double scale = double(size_) / double(em);
    walk_glyph_contours(outline, scale, procs_, context);
    metrics->horizontalAdvance = float(outline.advance_x * scale);
    metrics->verticalAdvance = float(outline.advance_y * scale);
    return kQZNoError;
}

QZResult TQZFont::WalkGlyphOutline(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics,
                                   void* context)
{
    SetOutlineProcs(procs);
    const QZResult result = GetGlyphOutline(code, metrics, context);
    procs_ = QZOutlineProcs{};
    return result;
}

QZResult TQZFont::GetTextMetrics(QZTextMetrics& out)
{
    // The font at a character height of the size's integer part; without a
    // face (or at a size below one pixel) the record is left as it was.
    const bool size_ok = size_ >= 1.0f && size_ < float(kPlatMaxPixelSize + 1);
    PlatFontMetrics metrics;
    if (size_ok && plat_face_metrics(SystemFace(), int32_t(size_), &metrics))
        out = QZTextMetrics{metrics.ascent, metrics.descent, metrics.max_advance, metrics.leading};
    return kQZNoError;
}
