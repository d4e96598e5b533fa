/*
 * Caches a toolkit font's glyphs and draws them. The first request for a character runs the
 * toolkit's outline callbacks, which turn the glyph into size-1 contours, bounds and advances kept
 * in its entry. Drawing then either fills those contours directly or composites a small coverage
 * bitmap rendered from them for one size and sub-pixel phase. A bitmap handed out for drawing sits
 * in its font's age-ordered list and in a slot of its glyph's size node, so both must be updated
 * together. Reference counts and registered sizes jointly decide when a font deletes itself, while
 * the manager's list can also delete it outright.
 */
#include "text/glyphs/font_manager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/okt_text.h"
#include "raster/engine_block.h"
#include "raster/pixel_map_view.h"
#include "shapes/raster/outline_fill.h"
#include "shapes/raster/shape_outline.h"
#include "text/glyphs/contour_tree.h"
#include "toolkit/fixed_affine.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_font.h"

namespace {

// A counted registration of one point size with a font.
struct FontSizeClient : CQueue {
    // 16.16 points, matched exactly: 12.0 and 12.5 are separate registrations.
    int32_t size_key = 0;
    int32_t use_count = 0;
};

// A real number as 16.16 rounded to nearest, clamped to the 32-bit range (NaN gives 0).
int32_t glyph_fixed(double v)
{
    const double scaled = std::nearbyint(v * 65536.0);
    // Only NaN differs from itself. It has to be caught here because both clamp comparisons below
    // are false for it, and casting it to an integer is undefined.
    if (!(scaled == scaled))
        return 0;
    return scaled >= 2147483647.0 ? INT32_MAX : scaled <= -2147483648.0 ? INT32_MIN : int32_t(scaled);
}

// The value that bounds start from before contour boxes are united into them, and what callers get
// when a character has no entry.
IntRect empty_accumulator()
{
    IntRect r;
    r.SetEmpty();
    return r;
}

// The list is circular with the head as its end mark, so an empty list ends the loop at once. The
// cast is unchecked: the caller must name the node type the list really holds, FontSizeClient for
// a font's sizes and CScaledBitmapCache for an entry's.
template <typename Node> Node* find_node(const CQueue& list, int32_t size)
{
    for (CQueue* q = list.next; q != &list; q = q->next)
        if (static_cast<Node*>(q)->size_key == size)
            return static_cast<Node*>(q);
    return nullptr;
}

// ---- Building an outline

struct GlyphBuild {
    // Owned here until glyph_close moves it to the contour list; DropOpen deletes it otherwise.
    CShape* open = nullptr; // the contour being built
    // The last point in the toolkit's own units, before scaling and the flip of y.
    QZOutlinePoint current;
    CQueue* contours = nullptr;
    ContourChords* chords = nullptr; // the glyph's contours flattened once for their placement
    float scale = 0;

    // Scales to size 1 and turns y downward. With a font of size 1000 the scale is 0.001, so a
    // point 750 above the baseline becomes -0.75, stored as -49152.
    FixedPoint Convert(QZOutlinePoint p) const
    {
        return {glyph_fixed(double(p.x) * scale), glyph_fixed(-(double(p.y) * scale))};
    }
    void AddCubic(QZOutlinePoint c1, QZOutlinePoint c2, QZOutlinePoint end)
    {
        if (open != nullptr)
            open->CurveTo(Convert(c1), Convert(c2), Convert(end));
        // Moves on even when no contour is open, so the next line or quadratic still starts from
        // the right point.
        current = end;
    }
    void DropOpen()
    {
        delete open;
        open = nullptr;
    }
};

void glyph_move_to(QZOutlinePoint p, int32_t, void* context)
{
    auto* b = static_cast<GlyphBuild*>(context);
    b->DropOpen(); // a contour never closed is not part of the glyph
    b->open = new (std::nothrow) CShape;
    // Without memory the contour is skipped: the segment callbacks and glyph_close all accept a
    // null open contour.
    if (b->open != nullptr) {
        b->open->Begin();
        b->open->LineTo(b->Convert(p));
    }
    b->current = p;
}

int32_t glyph_line_to(QZOutlinePoint p, void* context)
{
    auto* b = static_cast<GlyphBuild*>(context);
    // A line is stored as a cubic whose control points lie on its two ends, so after the starting
    // point a contour holds one kind of segment.
    b->AddCubic(b->current, p, p);
    return 0;
}

int32_t glyph_quadratic(QZOutlinePoint q, QZOutlinePoint e, void* context)
{
    auto* b = static_cast<GlyphBuild*>(context);
    const QZOutlinePoint p = b->current;
    // Raises the quadratic to the identical cubic: each control point lies two thirds of the way
    // from an end to q. With p = 0, q = 3 and e = 6 along one axis, c1 is 2 and c2 is 2 + 6 / 3 =
    // 4.
    const QZOutlinePoint c1{p.x + 2.0f / 3.0f * (q.x - p.x), p.y + 2.0f / 3.0f * (q.y - p.y)};
    const QZOutlinePoint c2{c1.x + (e.x - p.x) / 3.0f, c1.y + (e.y - p.y) / 3.0f};
    b->AddCubic(c1, c2, e);
    return 0;
}

int32_t glyph_cubic(QZOutlinePoint c1, QZOutlinePoint c2, QZOutlinePoint e, void* context)
{
    static_cast<GlyphBuild*>(context)->AddCubic(c1, c2, e);
    return 0;
}

int32_t glyph_close(void* context)
{
    auto* b = static_cast<GlyphBuild*>(context);
    if (b->open == nullptr)
        return 0;
    CShape* contour = b->open;
    // Ownership passes to the contour list here. Clearing the pointer keeps the next DropOpen from
    // deleting a contour that the glyph now holds.
    b->open = nullptr;
    contour->ClosePoints();
    // Taken after ClosePoints, so that the box describes the finished contour, and before the
    // insertion into the tree.
    contour->bounds = b->chords->Bounds(contour);
    contour->closed_mark = 1;
    insert_contour(*b->chords, b->contours, contour, 0);
    return 0;
}

} // namespace

// ---- Glyph entries

GlyphEntry::GlyphEntry() : bounds(empty_accumulator()), ink_rect(empty_accumulator()) {}

// Fills the entry once; later calls return at the first test. The toolkit calls the glyph_
// callbacks with the GlyphBuild as their context while GetGlyphOutline runs, and the metrics and
// ink figures are then worked out from what they collected.
void GlyphEntry::Build(uint16_t ch, CFont* font)
{
    if (built)
        return;
    owner = font;
    TQZFont* tf = font->toolkit_font();
    const float size = tf->GetSize();
    // One build at a time: the chords of its contours are kept in one reused store.
    static ContourChords chords;
    chords.Clear();
    GlyphBuild b;
    b.contours = &contours;
    b.chords = &chords;
    // A size of zero or less gives scale 0, which avoids the division and collapses points and
    // advances to 0.
    b.scale = size > 0 ? 1.0f / size : 0.0f;
    QZOutlineProcs procs;
    procs.moveTo = glyph_move_to;
    procs.lineTo = glyph_line_to;
    procs.quadratic = glyph_quadratic;
    procs.cubic = glyph_cubic;
    procs.close = glyph_close;
    tf->SetOutlineProcs(procs);
    QZGlyphMetrics metrics;
    (void)tf->GetGlyphOutline(ch, &metrics, &b);
    // The callbacks are needed for this one call only; empty ones are put back before the context
    // goes out of scope.
    tf->SetOutlineProcs(QZOutlineProcs{});
    // An outline may end with a contour still open. It is discarded like one cut off by a new
    // move.
    b.DropOpen();

    origin_x = origin_y = 0;
    advance_x = glyph_fixed(double(metrics.horizontalAdvance) * b.scale);
    // Negated like the points in Convert, since stored y runs downward.
    advance_y = glyph_fixed(-(double(metrics.verticalAdvance) * b.scale));
    bounds = empty_accumulator();
    double area = 0;
    for (CQueue* q = contours.next; q != &contours; q = q->next) {
        auto* contour = static_cast<CShape*>(q);
        bounds.Union(contour->bounds);
        // Needs the chords collected during the build, so the store may be cleared only after this
        // loop.
        area += chords.Area(contour) / 4294967296.0; // square 16.16 units to square units
    }
    if (area != 0 && !bounds.IsEmpty()) {
        const double w = double(bounds.right - bounds.left) / 65536.0,
                     h = double(bounds.bottom - bounds.top) / 65536.0;
        // The box shrunk about its centre until its area equals the ink's. A box of 0.5 x 0.8 with
        // ink area 0.1 gives sqrt(0.1 / 0.4) = 0.5, so the ink rectangle is 0.25 x 0.4.
        ink_rect = bounds;
        if (w > 0 && h > 0)
            ink_rect.ScaleAboutCenter(glyph_fixed(std::sqrt(area / (w * h))));
        ink_area = float(area);
    }
    chords.Clear();
    built = 1;
}

// Size nodes and contours exist only on built entries, so an unbuilt one has nothing to release.
// The font must be the one whose list holds the bitmaps, because FreeBitmap also lowers that
// font's count.
void GlyphEntry::Free(CFont* font)
{
    if (!built)
        return;
    while (!sizes.Empty()) {
        auto* node = static_cast<CScaledBitmapCache*>(sizes.next);
        node->Unlink();
        for (GlyphBitmap*& slot : node->slots)
            if (slot != nullptr) {
                font->FreeBitmap(slot);
                slot = nullptr;
            }
        delete node;
    }
    while (!contours.Empty()) {
        CQueue* q = contours.next;
        q->Unlink();
        delete static_cast<CShape*>(q);
    }
    built = 0;
}

// ---- Fonts

CFont::CFont(TQZFont* font, CScanConverter* converter)
    : font_(font), double_byte_(is_japanese_system() ? 1 : 0), converter_(converter)
{
}

// Entries go first, while the bitmap list and its count are still usable, and only then the arrays
// that hold them. The last step takes the font out of the manager's list, which FontManager::Clear
// relies on to make progress.
CFont::~CFont()
{
    ForEachEntry([this](GlyphEntry& e) { e.Free(this); });
    delete[] single_;
    if (table_ != nullptr) {
        for (int h = 0; h < 256; ++h)
            delete[] table_[h];
        delete[] table_;
    }
    while (!sizes_.Empty()) {
        CQueue* q = sizes_.next;
        q->Unlink();
        delete static_cast<FontSizeClient*>(q);
    }
    Unlink();
}

// Visits the entries of every allocated block, built or not, so the callback must cope with an
// unbuilt entry.
template <typename F> void CFont::ForEachEntry(F f)
{
    if (single_ != nullptr)
        for (int i = 0; i < 256; ++i)
            f(single_[i]);
    if (table_ != nullptr)
        for (int h = 0; h < 256; ++h)
            if (table_[h] != nullptr)
                for (int i = 0; i < 256; ++i)
                    f(table_[h][i]);
}

// Finds the slot for a character without building it, allocating storage in blocks of 256 on first
// use. Single-byte fonts have one block and reject codes above 255. Double-byte fonts pick a block
// by the high byte: 0x8341 is entry 0x41 of block 0x83. A failed allocation gives null and is
// tried again on the next call.
GlyphEntry* CFont::Entry(uint16_t ch)
{
    if (!double_byte_) {
        if (ch > 255)
            return nullptr;
        if (single_ == nullptr)
            single_ = new (std::nothrow) GlyphEntry[256];
        return single_ != nullptr ? &single_[ch] : nullptr;
    }
    if (table_ == nullptr) {
        table_ = new (std::nothrow) GlyphEntry*[256];
        if (table_ == nullptr)
            return nullptr;
        // Null marks a block not yet allocated; ForEachEntry and the destructor read all 256
        // pointers.
        for (int h = 0; h < 256; ++h)
            table_[h] = nullptr;
    }
    GlyphEntry*& block = table_[(ch >> 8) & 0xFF];
    if (block == nullptr)
        block = new (std::nothrow) GlyphEntry[256];
    return block != nullptr ? &block[ch & 0xFF] : nullptr;
}

bool CFont::EnsureGlyph(uint16_t ch)
{
    return GetGlyph(ch) != nullptr;
}

// The way in for the other glyph queries: a non-null result has been through Build.
GlyphEntry* CFont::GetGlyph(uint16_t ch)
{
    GlyphEntry* e = Entry(ch);
    if (e != nullptr)
        e->Build(ch, this);
    return e;
}

CQueue* CFont::GetGlyphShape(uint16_t ch)
{
    GlyphEntry* e = GetGlyph(ch);
    return e != nullptr ? &e->contours : nullptr;
}

void CFont::GetGlyphMetrics(uint16_t ch, int32_t* origin_x, int32_t* origin_y, int32_t* advance_x,
                            int32_t* advance_y)
{
    const GlyphEntry* e = GetGlyph(ch);
    *origin_x = e ? e->origin_x : 0;
    *origin_y = e ? e->origin_y : 0;
    *advance_x = e ? e->advance_x : 0;
    *advance_y = e ? e->advance_y : 0;
}

int32_t CFont::GetKerning(uint16_t first, uint16_t second)
{
    if (double_byte_)
        return 0;
    const float size = font_->GetSize();
    // The toolkit's adjustment is for the font's own size; dividing by it gives the size-1 value
    // the advances also use.
    return size > 0 ? glyph_fixed(font_->KerningAdjust(first, second) / size) : 0;
}

bool CFont::IsBlankGlyph(uint16_t ch)
{
    const GlyphEntry* e = GetGlyph(ch);
    return e == nullptr || e->contours.Empty();
}

IntRect CFont::GetGlyphBounds(uint16_t ch)
{
    const GlyphEntry* e = GetGlyph(ch);
    return e ? e->bounds : empty_accumulator();
}

IntRect CFont::GetGlyphInkRect(uint16_t ch)
{
    const GlyphEntry* e = GetGlyph(ch);
    return e ? e->ink_rect : empty_accumulator();
}

float CFont::GetGlyphInkArea(uint16_t ch)
{
    const GlyphEntry* e = GetGlyph(ch);
    return e ? e->ink_area : 0.0f;
}

// ---- Bitmaps

namespace {

// Sub-pixel steps by the exact 16.16 size: the shift of the pen's x and the phases per pixel.
int16_t glyph_phase_shift(int32_t size)
{
    // Small text gets finer positioning: 8 phases up to 10 points, 4 up to 16, 2 up to 22, then 1.
    // The largest shift, 3, matches the 8 slots of a CScaledBitmapCache and must not outgrow them.
    return size <= (10 << 16) ? 3 : size <= (16 << 16) ? 2 : size <= (22 << 16) ? 1 : 0;
}

// The whole pixels the entry covers at the size and sub-pixel offset.
IntRect glyph_bitmap_rect(const GlyphEntry& e, int32_t size, int32_t tx)
{
    FixedAffine t;
    // Bounds at size 1 times the size give pixels. Only x carries an offset, as phases exist only
    // horizontally.
    t.Set(size, 0, 0, size, tx, 0);
    IntRect r = e.bounds;
    if (r.IsEmpty())
        return {0, 0, 0, 0};
    t.TransformRect(&r);
    IntRect p;
    r.ToPixelRect(&p);
    return p;
}

int64_t glyph_bitmap_bytes(const IntRect& p)
{
    // One byte a pixel, multiplied in 64 bits so that a huge size can't overflow before it is
    // compared with the limit.
    return p.IsEmpty() ? 0 : int64_t(p.right - p.left) * (p.bottom - p.top);
}

} // namespace

bool CFont::BitmapFits(const GlyphEntry& e, int32_t size) const
{
    // The widest phase covers one more column than phase 0.
    IntRect p = glyph_bitmap_rect(e, size, 0);
    if (!p.IsEmpty())
        ++p.right;
    return glyph_bitmap_bytes(p) <= kGlyphBitmapMostBytes;
}

// Clears no slot: a caller that keeps the owning node must null the slot itself, or it would point
// to freed memory. The destructor is called by hand because the head was placed in a block from
// engine_alloc.
void CFont::FreeBitmap(GlyphBitmap* bitmap)
{
    bitmap->Unlink();
    --bitmap_count_;
    bitmap->~GlyphBitmap();
    engine_free(bitmap);
}

GlyphBitmap* CFont::GetScaledBitmap(uint16_t ch, int32_t size, const FixedPoint& pen, int16_t* pixel_x)
{
    GlyphEntry* e = GetGlyph(ch);
    if (e == nullptr)
        return nullptr;
    const int16_t shift = glyph_phase_shift(size);
    const int32_t phases = 1 << shift;
    CScaledBitmapCache* node = find_node<CScaledBitmapCache>(e->sizes, size);
    if (node == nullptr) {
        node = new (std::nothrow) CScaledBitmapCache;
        if (node == nullptr)
            return nullptr;
        node->size_key = size;
        // Linking before the first node puts the new one at the front, also when the list is
        // empty.
        node->LinkBefore(e->sizes.next);
    }
    // In 32 bits, so that a pen far right does not wrap.
    const int32_t steps = int32_t(((int64_t(pen.x) << shift) + 0x8000) >> 16);
    *pixel_x = int16_t(steps >> shift);
    // At 12 points (shift 2) a pen x of 5.3 gives 21 quarter-pixel steps, so pixel 5 and phase 1,
    // drawn at 5.25. At -0.25 the step is -1, giving pixel -1 and phase 3, which is again -0.25.
    const int16_t phase = int16_t(steps & (phases - 1));
    if (node->slots[phase] == nullptr) {
        // Rendering may evict a bitmap of this same node, but that only nulls a slot and never
        // deletes the node, so the pointer stays good.
        GlyphBitmap* b = RenderScaledBitmap(ch, size, phase, shift);
        if (b != nullptr) {
            node->slots[phase] = b;
            b->owner = node;
        }
    }
    return node->slots[phase];
}

// Makes a bitmap and links it as the font's newest, with no owner yet; GetScaledBitmap stores it
// in a slot and sets the owner.
GlyphBitmap* CFont::RenderScaledBitmap(uint16_t ch, int32_t size, int16_t phase, int16_t shift)
{
    GlyphEntry* e = GetGlyph(ch);
    if (e == nullptr)
        return nullptr;
    // The phase as a 16.16 part of a pixel: phase 1 at shift 2 is 0x4000, a quarter.
    const int32_t tx = (int32_t(phase) << 16) >> shift;
    const IntRect p = glyph_bitmap_rect(*e, size, tx);
    const int64_t bytes = glyph_bitmap_bytes(p);
    if (bytes > kGlyphBitmapMostBytes)
        return nullptr;
    GlyphBitmap* bitmap = nullptr;
    // At the limit the oldest block large enough is reused. Age counts from rendering, not from
    // last use, since drawing a cached bitmap doesn't move it in the list.
    if (bitmap_count_ >= (double_byte_ ? kGlyphBitmapLimitDoubleByte : kGlyphBitmapLimit)) {
        for (CQueue* q = bitmaps_.next; q != &bitmaps_; q = q->next) {
            auto* old = static_cast<GlyphBitmap*>(q);
            if (old->capacity >= bytes) {
                bitmap = old;
                break;
            }
        }
        if (bitmap != nullptr) {
            bitmap->Unlink();
            bitmap->LinkBefore(&bitmaps_);
            // The old glyph's slot must be emptied before the block is overwritten, or that glyph
            // would be drawn with the new one's coverage.
            if (bitmap->owner != nullptr)
                bitmap->owner->slots[bitmap->phase] = nullptr;
        } else if (!bitmaps_.Empty()) {
            auto* oldest = static_cast<GlyphBitmap*>(bitmaps_.next);
            if (oldest->owner != nullptr)
                oldest->owner->slots[oldest->phase] = nullptr;
            FreeBitmap(oldest);
        }
    }
    if (bitmap == nullptr) {
        // Rounded up to a multiple of 16: 100 bytes take 112. The byte limit is itself such a
        // multiple, so the result still fits the 16-bit field. A blank glyph gets capacity 0, just
        // the head.
        const int32_t capacity = int32_t((bytes + 15) & ~int64_t(15));
        void* block = engine_alloc(sizeof(GlyphBitmap) + size_t(capacity));
        if (block == nullptr)
            return nullptr;
        bitmap = new (block) GlyphBitmap;
        bitmap->capacity = int16_t(capacity);
        bitmap->LinkBefore(&bitmaps_);
        ++bitmap_count_;
    }
    bitmap->owner = nullptr;
    bitmap->phase = phase;
    bitmap->rect = p;
    const int32_t w = p.IsEmpty() ? 0 : p.right - p.left, h = p.IsEmpty() ? 0 : p.bottom - p.top;
    if (bytes > 0) {
        PixelMapView view;
        view.Clear();
        view.InitOver(bitmap->Coverage(), w, w, h, 8, 8, 1, true, false);
        // A reused block still holds the previous glyph's coverage.
        std::fill_n(bitmap->Coverage(), size_t(bytes), uint8_t(0));
        FixedAffine t;
        // Moves the top left of the pixel rectangle to the view's origin: with left -1 and a
        // quarter-pixel phase, x shifts by 1.25.
        t.Set(size, 0, 0, size, tx - (p.left << 16), -(p.top << 16));
        const IntRect clip{0, 0, w, h};
        for (CQueue* q = e->contours.next; q != &e->contours; q = q->next)
            fill_glyph_bitmap(converter_, static_cast<CShape*>(q), t, view, clip);
    }
    return bitmap;
}

// ---- Drawing

void CFont::DrawOutline(PixelMapView& destination, GlyphEntry* e, int32_t size, const FixedPoint& pen,
                        uint32_t colour, int32_t opacity, int16_t method, const IntRect* clip)
{
    FixedAffine t;
    t.Set(size, 0, 0, size, pen.x, pen.y);
    const IntRect whole{0, 0, destination.width, destination.height};
    for (CQueue* q = e->contours.next; q != &e->contours; q = q->next) {
        auto* contour = static_cast<CShape*>(q);
        // Colour and opacity travel in the cached contour itself, so they are set again before
        // each fill; the values left from an earlier draw mean nothing.
        contour->fill_color = colour;
        contour->fill_opacity = opacity;
        fill_glyph_outline(converter_, contour, method, t, destination, clip ? *clip : whole);
    }
}

void CFont::DrawChar(PixelMapView& destination, uint16_t ch, int32_t size, FixedPoint* pen, uint32_t colour,
                     int32_t opacity, int16_t method, const IntRect* clip)
{
    GlyphEntry* e = GetGlyph(ch);
    if (e == nullptr)
        return;
    // Double-byte fonts are always filled from outlines here, as are glyphs too large for a cached
    // bitmap. A space draws nothing on either path but still advances the pen.
    if (double_byte_ || !BitmapFits(*e, size)) {
        if (ch != 32 && ch != 13)
            DrawOutline(destination, e, size, *pen, colour, opacity, method, clip);
    } else if (ch != 32) {
        int16_t x = 0;
        GlyphBitmap* b = GetScaledBitmap(ch, size, *pen, &x);
        if (b == nullptr)
            return;
        // Rounded to a whole pixel, as there are no vertical phases: 10.5 goes to row 11.
        const int16_t y = int16_t((int64_t(pen->y) + 0x8000) >> 16);
        const IntRect r{b->rect.left + x, b->rect.top + y, b->rect.right + x, b->rect.bottom + y};
        IntRect c{0, 0, destination.width, destination.height};
        if (clip != nullptr)
            c.Intersect(*clip);
        // A glyph fully outside the clip skips compositing but still advances the pen below.
        if (!r.IsEmpty() && !c.IsEmpty() && !r.IsDisjoint(c)) {
            IntRect inside = r;
            inside.Intersect(c);
            const int32_t w = b->rect.right - b->rect.left, h = b->rect.bottom - b->rect.top;
            PixelMapView coverage, coverage_part, target_part;
            coverage.Clear();
            coverage_part.Clear();
            target_part.Clear();
            coverage.InitOver(b->Coverage(), w, w, h, 8, 8, 1, true, false);
            // Both parts cover the same destination rectangle. The coverage is addressed from
            // where its top left lands, the destination from 0, 0.
            coverage.SubView({r.left, r.top}, inside, &coverage_part);
            destination.SubView({0, 0}, inside, &target_part);
            coverage_part.CompositeColorRows8(&target_part, colour, method, opacity);
            target_part.Release();
            coverage_part.Release();
        }
    }
    // Multiplied in 64 bits: 12 points (786432) times an advance of 0.5 (32768) overflows 32 bits,
    // and divided by 65536 it gives 393216, or 6 pixels. The pen keeps its fraction, which picks
    // the next glyph's phase.
    pen->x += int32_t((int64_t(size) * e->advance_x) / 65536);
    pen->y += int32_t((int64_t(size) * e->advance_y) / 65536);
}

// ---- References and sizes

int32_t CFont::AddRef()
{
    return ++references_;
}

// Deletes the font only when no size is registered either. With one reference and one size, this
// returns 0 and the font lives on until RemoveSize drops that size. After a return of 0 the caller
// must therefore not assume either state.
int32_t CFont::Release()
{
    if (--references_ <= 0 && sizes_.Empty()) {
        delete this;
        return 0;
    }
    return references_;
}

int32_t CFont::AddSize(int32_t size)
{
    FontSizeClient* node = find_node<FontSizeClient>(sizes_, size);
    if (node == nullptr) {
        node = new (std::nothrow) FontSizeClient;
        if (node == nullptr)
            return 0; // nothing registered, no count changed
        node->size_key = size;
        node->LinkBefore(&sizes_);
    }
    return ++node->use_count;
}

// Empties one size from every glyph of the font. Slots needn't be nulled, since the node holding
// them is deleted right after.
void CFont::FreeSizeBitmaps(int32_t size)
{
    ForEachEntry([&](GlyphEntry& e) {
        if (CScaledBitmapCache* node = find_node<CScaledBitmapCache>(e.sizes, size)) {
            node->Unlink();
            for (GlyphBitmap* slot : node->slots)
                if (slot != nullptr)
                    FreeBitmap(slot);
            delete node;
        }
    });
}

// Drops one registration; the last one for a size also frees that size's bitmaps, and the font
// itself when no references or other sizes remain. While the size is still in use the result is
// the font's reference count, not the size's use count.
int32_t CFont::RemoveSize(int32_t size)
{
    FontSizeClient* node = find_node<FontSizeClient>(sizes_, size);
    if (node == nullptr)
        return 0;
    if (--node->use_count > 0)
        return references_;
    node->Unlink();
    delete node;
    FreeSizeBitmaps(size);
    if (references_ <= 0 && sizes_.Empty())
        delete this;
    return 0;
}

void CFont::GetStats(Stats* out)
{
    *out = {references_, 0, 0, 0, bitmap_count_, 0};
    // Sizes counts registrations by AddSize, whereas size_nodes below counts the bitmap nodes of
    // single glyphs, which drawing creates without any registration.
    for (CQueue* q = sizes_.next; q != &sizes_; q = q->next)
        ++out->sizes;
    ForEachEntry([&](GlyphEntry& e) {
        if (!e.built)
            return;
        ++out->built_entries;
        for (CQueue* q = e.sizes.next; q != &e.sizes; q = q->next)
            ++out->size_nodes;
    });
    for (CQueue* q = bitmaps_.next; q != &bitmaps_; q = q->next)
        out->bitmap_bytes += static_cast<GlyphBitmap*>(q)->capacity + int32_t(sizeof(GlyphBitmap));
}

// ---- Scripts

namespace {

struct CodePageRow {
    int32_t key, codepage;
};

// Keys and code pages each occur once, so a script found here maps to a code page and back to
// itself.
constexpr CodePageRow kScriptCodePages[] = {{0, 1252},  {1, 932},  {3, 949},  {4, 256},
                                            {31, 1256}, {5, 1255}, {6, 1253}, {29, 1250},
                                            {7, 1251},  {25, 936}, {2, 950},  {21, 874}};
constexpr CodePageRow kCharsetCodePages[] = {{0, 1252},   {222, 874},  {128, 932},  {134, 936},  {129, 949},
                                             {136, 950},  {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254},
                                             {177, 1255}, {178, 1256}, {186, 1257}, {163, 1258}, {130, 1361}};

} // namespace

int32_t script_to_codepage(int16_t script)
{
    // The two special values aren't rows of the table, so the system is asked for the real script
    // first.
    int32_t s = script;
    if (script == -1)
        s = OktGetScriptManagerVariable(18);
    else if (script == -2)
        s = OktGetScriptManagerVariable(22);
    for (const CodePageRow& row : kScriptCodePages)
        if (row.key == s)
            return row.codepage;
    return 1252;
}

int16_t codepage_to_script(int32_t codepage)
{
    for (const CodePageRow& row : kScriptCodePages)
        if (row.codepage == codepage)
            return int16_t(row.key);
    // Also the answer for code pages that only the character set table has, such as 1254 or 1257.
    return 0;
}

int32_t charset_to_codepage(int32_t charset)
{
    for (const CodePageRow& row : kCharsetCodePages)
        if (row.key == charset)
            return row.codepage;
    // Matches no script's code page, so for an unlisted set GetScript gives 0 and SupportsScript,
    // apart from its case for set 2, gives false.
    return 0;
}

// The font's character set: its byte taken unsigned (sets from 129 up are stored as negative
// bytes, whose absolute values would name other sets).
int32_t font_charset(TQZFont* font)
{
    return uint8_t(font->CharacterSet());
}

bool CFont::SupportsScript(int16_t script)
{
    const int32_t set = font_charset(font_);
    // Set 2 has no code page row; it is accepted for any script except one that resolves to 932.
    if (set == 2)
        return script_to_codepage(script) != 932;
    return charset_to_codepage(set) == script_to_codepage(script);
}

int16_t CFont::GetScript()
{
    return codepage_to_script(charset_to_codepage(font_charset(font_)));
}

// ---- The manager

FontManager::FontManager(TFontList* font_list, CScanConverter* converter)
    : font_list_(font_list), converter_(converter)
{
}

FontManager::~FontManager()
{
    Clear();
}

// Fonts already made keep the converter they were constructed with; only later ones get the new
// one.
void FontManager::Init(TFontList* font_list, CScanConverter* converter)
{
    font_list_ = font_list;
    converter_ = converter;
}

// Deletes fonts whatever their reference counts or registered sizes, so no CFont pointer may be
// used afterwards.
void FontManager::Clear()
{
    while (!fonts_.Empty())
        delete static_cast<CFont*>(fonts_.next);
}

CFont* FontManager::NewFont(TQZFont* font)
{
    return new (std::nothrow) CFont(font, converter_);
}

void FontManager::AddSystemFonts()
{
    if (font_list_ == nullptr)
        return;
    // Read once before the loop, because the first font added would change the answer. An empty
    // manager is filled in order of face name; otherwise fonts are only appended if missing.
    const bool was_empty = fonts_.Empty();
    for (uint32_t i = 0; i < font_list_->Count(); ++i) {
        TQZFont* font = font_list_->At(i);
        const int32_t source = font->GetSource();
        if (source != kQZFontSourceSystem && source != kQZFontSourceTypeManager)
            continue;
        if (!was_empty) {
            FindOrAddFont(font);
            continue;
        }
        CFont* added = NewFont(font);
        if (added == nullptr)
            continue;
        CQueue* before = &fonts_;
        // Stops at the first greater name, so Courier goes between Arial and Times, and equal
        // names keep the order of the font list.
        for (CQueue* q = fonts_.next; q != &fonts_; q = q->next)
            if (static_cast<CFont*>(q)->toolkit_font()->FaceName().IsGreaterNoCase(font->FaceName())) {
                before = q;
                break;
            }
        added->LinkBefore(before);
    }
}

// Compares toolkit font pointers, not names. A new font joins the end of the list with a reference
// count of 0; callers that keep it use AddRef.
CFont* FontManager::FindOrAddFont(TQZFont* font)
{
    if (font == nullptr)
        return nullptr;
    for (CQueue* q = fonts_.next; q != &fonts_; q = q->next)
        if (static_cast<CFont*>(q)->toolkit_font() == font)
            return static_cast<CFont*>(q);
    CFont* added = NewFont(font);
    if (added != nullptr)
        added->LinkBefore(&fonts_);
    return added;
}

CFont* FontManager::FindFont(const TQZString& name)
{
    auto same_name = [&name](const TQZString& other) {
        // Equal, ignoring case, means neither less nor greater.
        return !other.IsLessNoCase(name) && !other.IsGreaterNoCase(name);
    };
    for (CQueue* q = fonts_.next; q != &fonts_; q = q->next)
        if (same_name(static_cast<CFont*>(q)->toolkit_font()->FullName()))
            return static_cast<CFont*>(q);
    if (font_list_ == nullptr)
        return nullptr;
    QZRef<TQZFont> found;
    font_list_->FindFont(name, -1, 0, 0, found);
    // The list keeps its own reference to every font it answers with.
    return FindOrAddFont(found.Get());
}
