// shell/guides.cpp: the guide lists, dragging guides, drawing them, snapping
// to them and the 'GUID' payload.
#include "shell/guides.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/view_mapping.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/rulers.h"
#include "shell/rulers_internal.h"
#include "toolkit/be_io.h"
#include "toolkit/le_io.h"

// Keeps a document's guides in two circular lists, vertical and horizontal, and handles their
// dragging, drawing, snapping and storage. A position is a 16.16 picture coordinate, x for a
// vertical guide and y for a horizontal one, and is converted to window points for drawing and hit
// tests. insert_guide keeps each list ascending; the saved payload depends on that, being written
// from the largest down and read back by inserting at the front. During a drag, guide_xor_shown
// records whether the XOR image is on screen, so that it can be erased before the guide moves.
// Several functions work on the front document instead of taking one.
uint32_t guide_dialog_color = 0;
uint8_t apply_color_to_all_guides = 0;

namespace {

CircularList& guide_list(GuideSettings& settings, bool vertical)
{
    return vertical ? settings.vertical : settings.horizontal;
}

// The next node is fetched before fn runs, so fn may free the node it is given, but not the one
// after it. The walk cannot be stopped early; callers that want only the first match keep a flag.
template <class Fn> void each_guide(CircularList& head, Fn fn)
{
    if (list_is_empty(&head))
        return;
    for (CircularList* node = head.next; node != &head;) {
        CircularList* next = node->next; // fn may free the node
        fn(guide_of(node));
        node = next;
    }
}

// Besides visibility this establishes that the guides and ruler settings are not null, which
// guide_position_from_window relies on without testing.
bool rulers_and_guides_shown(const DocumentRecord* document)
{
    return document != nullptr && document->ruler_settings != nullptr && document->guides != nullptr &&
           document->ruler_settings->shown != 0 && document->guides->shown != 0;
}

// The 16.16 picture point of window coordinate c on a guide's axis, snapped
// to the ruler ticks when they snap.
int32_t guide_position_from_window(const DocumentRecord& document, bool vertical, int16_t c)
{
    // OktPoint is written v first, so a vertical guide puts c into h. The other coordinate is a
    // dummy 0, and whatever tick snapping does to it is dropped by the return.
    const OktPoint at = vertical ? OktPoint{0, c} : OktPoint{c, 0};
    FixedPoint p = picture_window_point_to_fixed(document, at);
    if (document.ruler_settings->snap != 0)
        snap_to_ruler_ticks(&p);
    return vertical ? p.x : p.y;
}

// Only the coordinate on the guide's own axis means anything in the result: h for a vertical
// guide, v for a horizontal one. The other belongs to picture coordinate 0.
OktPoint guide_window_point(const DocumentRecord& document, const Guide& guide, bool vertical)
{
    return picture_fixed_to_window_point(document, vertical ? FixedPoint{guide.position, 0}
                                                            : FixedPoint{0, guide.position});
}

// The memory comes from OktNewPtrClear and the object is built in place, so it must be released
// through delete_guide, which uses OktDisposePtr, and not with delete. The guide is not yet in a
// list. Returns null when memory runs out.
Guide* new_guide(int32_t position)
{
    void* memory = OktNewPtrClear(int32_t(sizeof(Guide)));
    if (memory == nullptr)
        return nullptr;
    Guide* guide = new (memory) Guide{};
    guide->position = position;
    return guide;
}

OktRect content_clip(const DocumentRecord& document)
{
    OktRect clip{};
    document_view_origin(&document, &clip);
    return clip;
}

} // namespace

// ---- the lists ---------------------------------------------------------------

void insert_guide(GuideSettings* settings, Guide* guide, bool vertical)
{
    if (settings == nullptr || guide == nullptr)
        return;
    CircularList& head = guide_list(*settings, vertical);
    // A head with a null next has not been set up yet; walking it would follow that null pointer.
    if (head.next == nullptr)
        list_init(&head);
    CircularList* before = &head; // insert after the last guide not greater
    for (CircularList* node = head.next; node != &head; node = node->next) {
        if (guide_of(node)->position > guide->position)
            break;
        before = node;
    }
    // With positions 10, 20 and 30, a new 20 stops the walk at 30 and goes in after the existing
    // 20, so equal guides keep their order of insertion. In an empty list, or before a smaller
    // first guide, it follows the head directly.
    list_insert_after(before, &guide->links);
}

// The list takes ownership of the guide, and the returned pointer is for the caller's use only.
// The position is taken as given: testing it against the picture is the job of
// guide_position_kept.
Guide* add_guide(DocumentRecord* document, int32_t position, bool vertical)
{
    if (document == nullptr || document->guides == nullptr)
        return nullptr;
    Guide* guide = new_guide(position);
    if (guide != nullptr)
        insert_guide(document->guides, guide, vertical);
    return guide;
}

void delete_guide(Guide* guide)
{
    if (guide == nullptr)
        return;
    // A guide that was never inserted has no neighbours to unlink and is simply freed.
    if (guide->links.next != nullptr)
        list_unlink(&guide->links);
    OktDisposePtr(guide);
}

void delete_document_guides(DocumentRecord* document)
{
    if (document == nullptr || document->guides == nullptr)
        return;
    // delete_guide unlinks and frees the very node being visited, which each_guide allows. Both
    // heads are then set to empty lists, ready for new guides.
    each_guide(document->guides->vertical, delete_guide);
    each_guide(document->guides->horizontal, delete_guide);
    list_init(&document->guides->vertical);
    list_init(&document->guides->horizontal);
}

void delete_all_guides()
{
    delete_document_guides(front_document());
}

// To be called after a guide's position has changed, with the same vertical flag it was inserted
// with, since the flag chooses the list.
void resort_guide(Guide* guide, bool vertical)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->guides == nullptr || guide == nullptr)
        return;
    CircularList& head = guide_list(*document->guides, vertical);
    // A lone guide is already in order, so it is left linked.
    if (list_count(&head) == 1)
        return;
    list_unlink(&guide->links);
    insert_guide(document->guides, guide, vertical);
}

void set_all_guide_colors(uint32_t color)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->guides == nullptr)
        return;
    const auto paint = [color](Guide* guide) { guide->color = color; };
    each_guide(document->guides->vertical, paint);
    each_guide(document->guides->horizontal, paint);
}

// Only the position changes here; the guide keeps its place in the list until resort_guide is
// called. Nothing happens while rulers or guides are hidden.
void set_guide_from_window(Guide* guide, bool vertical, int16_t c)
{
    const DocumentRecord* document = front_document();
    if (guide == nullptr || !rulers_and_guides_shown(document))
        return;
    guide->position = guide_position_from_window(*document, vertical, c);
}

bool guide_position_kept(int32_t position, int32_t extent)
{
    // Both edges count as inside: an extent of 100 allows positions from 0 to 6553600. The product
    // is taken in 64 bits, because an extent of 40000 would already overflow 32.
    return position >= 0 && int64_t(position) <= int64_t(extent) * 65536;
}

// ---- the mouse ---------------------------------------------------------------

void track_guide_drag(Guide* guide, bool vertical, const OktRect& strip, int16_t start, int16_t cursor_id)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || guide == nullptr)
        return;
    int16_t last = start;
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        const int16_t now = vertical ? at.h : at.v;
        // Movement along the guide changes nothing, so it is ignored and the image does not
        // flicker.
        if (now == last)
            continue;
        last = now;
        // Drawing the XOR image a second time erases it, but only at the place where it was drawn,
        // so this must come before the position changes.
        if (guide_xor_shown != 0)
            draw_guide_xor(guide, vertical, strip);
        set_guide_from_window(guide, vertical, now);
        draw_guide_xor(guide, vertical, strip);
        // A negative id leaves the cursor alone, as when a new guide is dragged out.
        if (cursor_id >= 0)
            OktSetCursor(load_cursor(cursor_id));
    }
}

Guide* drag_new_guide(int16_t c, bool vertical, const OktRect& strip)
{
    DocumentRecord* document = front_document();
    if (!rulers_and_guides_shown(document) || document->window == nullptr)
        return nullptr;
    Guide* guide = new_guide(guide_position_from_window(*document, vertical, c));
    if (guide == nullptr)
        return nullptr;
    track_guide_drag(guide, vertical, strip, c, -1);
    // The guide stays out of the list during the drag and is inserted at its final position, so no
    // resorting is needed.
    insert_guide(document->guides, guide, vertical);
    set_picture_changed(&document->changed, &kPictureChanged);
    return guide;
}

Guide* guide_marker_hit(DocumentRecord* document, bool vertical, const OktRect& strip, OktPoint point)
{
    if (document == nullptr || document->guides == nullptr)
        return nullptr;
    CircularList& head = guide_list(*document->guides, vertical);
    if (list_is_empty(&head))
        return nullptr;
    for (CircularList* node = head.next; node != &head; node = node->next) {
        const OktPoint at = guide_window_point(*document, *guide_of(node), vertical);
        // The rectangle is top, left, bottom, right. With strip.bottom at 16 and the guide at h
        // 50, the box covers rows 2 to 12 and columns 44 to 55. That is larger than the triangle
        // drawn by marker_region, which makes it easier to hit.
        const OktRect box = vertical ? OktRect{int16_t(strip.bottom - 14), int16_t(at.h - 6),
                                               int16_t(strip.bottom - 3), int16_t(at.h + 6)}
                                     : OktRect{int16_t(at.v - 6), int16_t(strip.right - 14),
                                               int16_t(at.v + 6), int16_t(strip.right - 3)};
        // Top and left belong to the box, bottom and right do not. Where boxes overlap, the guide
        // with the smallest position wins, because the list is ascending.
        if (point.v >= box.top && point.v < box.bottom && point.h >= box.left && point.h < box.right)
            return guide_of(node);
    }
    return nullptr;
}

// ---- drawing -----------------------------------------------------------------

void draw_guide_line(DocumentRecord* document, const Guide* guide, bool vertical)
{
    if (document == nullptr || guide == nullptr || document->ruler_settings == nullptr ||
        document->window == nullptr)
        return;
    const WindowPort port_scope(document->window);
    OktRGBColor previous{};
    OktGetForeColor(&previous);
    // Confines the line to the document's view; the clip is opened to the whole port again at the
    // end, and the caller's colour is put back.
    const OktRect clip = content_clip(*document);
    OktClipRect(&clip);
    // The picture's far edge in 16.16: a height of 300 gives 19660800. The line runs from picture
    // coordinate 0 to this edge.
    const int32_t far_end = (vertical ? document->height : document->width) * 65536;
    const OktPoint from = picture_fixed_to_window_point(*document, vertical ? FixedPoint{guide->position, 0}
                                                                            : FixedPoint{0, guide->position});
    const OktPoint to = picture_fixed_to_window_point(
        *document, vertical ? FixedPoint{guide->position, far_end} : FixedPoint{far_end, guide->position});
    set_ruler_foreground(guide->color);
    OktMoveTo(from.h, from.v);
    OktLineTo(to.h, to.v);
    OktClipRect(&document->window->portRect);
    OktRGBForeColor(&previous);
}

void draw_guides(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr || document->guides == nullptr)
        return;
    const WindowPort port_scope(document->window);
    const OktRect clip = content_clip(*document);
    OktClipRect(&clip);
    if (document->guides->shown != 0) {
        each_guide(document->guides->vertical, [document](Guide* g) { draw_guide_line(document, g, true); });
        each_guide(document->guides->horizontal,
                   [document](Guide* g) { draw_guide_line(document, g, false); });
    }
    OktClipRect(&document->window->portRect);
}

namespace {

// The marker's triangle as rows of pixels: on the horizontal ruler 9, 7, 5,
// 3 and 1 pixels wide down to its point 3 above the strip's bottom; on the
// vertical ruler the same turned to point at the strip's right edge. Built
// in place: a marker is drawn on every ruler drawing.
void marker_region(OktRegion& region, OktPoint at, bool vertical, const OktRect& strip)
{
    // Clearing the vectors keeps their memory, so a region that is reused seldom has to allocate.
    region.bands.clear();
    region.spans.clear();
    const auto row = [&region](int16_t y, int16_t left, int16_t right) {
        // The band stores the index of its span, so it has to be pushed before the span is;
        // afterwards the size would be one too high.
        region.bands.push_back(OktRgnBand{y, int16_t(y + 1), uint32_t(region.spans.size()), 1});
        region.spans.push_back(OktRgnSpan{left, right});
    };
    if (vertical) {
        const int16_t h = at.h, b = strip.bottom;
        // With b at 16 and h at 50, the first row is y 8 from 46 to 55, nine pixels, and the last
        // is y 12 from 50 to 51, one pixel. The right end is exclusive.
        for (int16_t r = 0; r <= 4; ++r)
            row(int16_t(b - 8 + r), int16_t(h - 4 + r), int16_t(h + 5 - r));
        region.bounds = OktRect{int16_t(b - 8), int16_t(h - 4), int16_t(b - 3), int16_t(h + 5)};
    } else {
        const int16_t v = at.v, r8 = int16_t(strip.right - 8);
        // Nine rows that grow and shrink again: the widths are 1, 2, 3, 4, 5, 4, 3, 2, 1, all
        // starting at r8.
        for (int16_t k = 0; k <= 8; ++k)
            row(int16_t(v - 4 + k), r8, int16_t(r8 + std::min<int16_t>(k, int16_t(8 - k)) + 1));
        region.bounds = OktRect{int16_t(v - 4), r8, int16_t(v + 5), int16_t(strip.right - 3)};
    }
}

} // namespace

void draw_guide_markers(DocumentRecord* document, const CircularList& list, bool vertical,
                        const OktRect& strip)
{
    if (document == nullptr || list_is_empty(&list))
        return;
    // The triangles' rows, sorted and merged where guides stand close:
    // one region a run of guides of one colour.
    struct MarkerRow {
        int16_t y, left, right;
    };
    // Static so that their memory is reused from one drawing to the next; nothing in them carries
    // over, since each run clears them first. This also means the function must not be entered
    // again while it is running.
    static std::vector<MarkerRow> rows;
    static OktRegion region;
    static OktRegion one;
    OktRGBColor previous{};
    OktGetForeColor(&previous);
    for (const CircularList* node = list.next; node != &list;) {
        const uint32_t color = guide_of(node)->color;
        rows.clear();
        // Only neighbours in the list are joined: colours red, red, blue, red make three regions.
        // This inner loop also advances node for the outer one, which has no step of its own.
        for (; node != &list && guide_of(node)->color == color; node = node->next) {
            marker_region(one, guide_window_point(*document, *guide_of(node), vertical), vertical, strip);
            // Every band from marker_region is one pixel high, so its top is enough to identify
            // the row.
            for (const OktRgnBand& band : one.bands)
                for (const OktRgnSpan& span : one.spans_of(band))
                    rows.push_back(MarkerRow{band.top, span.left, span.right});
        }
        // The merge below compares a row only with the last span made, which works only when rows
        // are sorted by y and then by left edge.
        std::sort(rows.begin(), rows.end(), [](const MarkerRow& a, const MarkerRow& b) {
            return a.y != b.y ? a.y < b.y : a.left < b.left;
        });
        region.bands.clear();
        region.spans.clear();
        for (size_t i = 0; i < rows.size();) {
            const int16_t y = rows[i].y;
            const size_t first = region.spans.size();
            for (; i < rows.size() && rows[i].y == y; ++i) {
                // Spans that overlap or touch become one: 46 to 55 and 52 to 61 give 46 to 61. The
                // test against first keeps a span from being merged into the row above.
                if (region.spans.size() > first && rows[i].left <= region.spans.back().right)
                    region.spans.back().right = std::max(region.spans.back().right, rows[i].right);
                else
                    region.spans.push_back(OktRgnSpan{rows[i].left, rows[i].right});
            }
            region_add_band(region, y, int16_t(y + 1), first);
        }
        // The rows were added without bounds, so these are worked out before the region is
        // painted.
        region_finish_bounds(region);
        set_ruler_foreground(color);
        OktPaintRgn(&region);
    }
    OktRGBForeColor(&previous);
}

// Draws a single marker into whatever port and drawing mode the caller has set up, which is how
// draw_guide_xor uses it for the dragged guide.
void draw_guide_marker(DocumentRecord* document, const Guide* guide, bool vertical, const OktRect& strip)
{
    if (document == nullptr || guide == nullptr)
        return;
    static OktRegion region;
    marker_region(region, guide_window_point(*document, *guide, vertical), vertical, strip);
    OktRGBColor previous{};
    OktGetForeColor(&previous);
    set_ruler_foreground(guide->color);
    OktPaintRgn(&region);
    OktRGBForeColor(&previous);
}

void draw_guide_xor(const Guide* guide, bool vertical, const OktRect& strip)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || guide == nullptr)
        return;
    const WideXorDrawing xor_drawing(document->window);
    draw_guide_line(document, guide, vertical);
    // The line is confined to the document's view, but the marker lies on the ruler strip, so the
    // clip is opened between the two.
    xor_drawing.open_clip();
    draw_guide_marker(document, guide, vertical, strip);
    // Each call turns the image on or off, and the flag has to follow every call, or
    // track_guide_drag would erase at the wrong time.
    guide_xor_shown = guide_xor_shown != 0 ? 0 : 1;
}

// ---- snapping ----------------------------------------------------------------

OktPoint snap_point_to_guides(OktPoint window_point)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->guides == nullptr)
        return window_point;
    // The two axes are snapped separately, so a point near one guide of each kind lands on their
    // crossing. Distances are measured in window coordinates, so the reach on screen does not
    // depend on the zoom.
    FixedPoint f = picture_window_point_to_fixed(*document, window_point);
    GuideSettings& guides = *document->guides;
    bool found = false;
    each_guide(guides.vertical, [&](Guide* g) {
        // The first guide in reach wins, which is the one with the smallest position and not
        // necessarily the nearest.
        if (!found &&
            std::abs(guide_window_point(*document, *g, true).h - window_point.h) < kGuideSnapDistance) {
            f.x = g->position;
            found = true;
        }
    });
    // Reset so that a vertical match does not suppress the horizontal search.
    found = false;
    each_guide(guides.horizontal, [&](Guide* g) {
        if (!found &&
            std::abs(guide_window_point(*document, *g, false).v - window_point.v) < kGuideSnapDistance) {
            f.y = g->position;
            found = true;
        }
    });
    return picture_fixed_to_window_point(*document, f);
}

namespace {

// One axis of snap_rect_to_guides: q the pointer, d its offset from the
// rectangle's near edge, size the rectangle's extent on the axis.
int32_t snap_rect_axis(CircularList& head, int32_t q, int32_t d, int32_t size)
{
    if (list_is_empty(&head))
        return q;
    for (CircularList* node = head.next; node != &head; node = node->next) {
        // Rounds 16.16 to the nearest whole pixel, so 10.5 becomes 11. The sum is taken in 64
        // bits, so that adding the half cannot overflow for a very large position.
        const int32_t g = int32_t((int64_t(guide_of(node)->position) + 0x8000) >> 16);
        // Take a pointer q of 107, d of 5 and size of 40: the edges are at 102 and 142. If a guide
        // at 100 is in reach, the result is 105, which puts the near edge on 100. If instead a
        // guide at 140 catches the far edge, 140 - 40 + 5 also gives 105. The first guide to match
        // in any of the three ways ends the search.
        if (std::abs((q - d) - g) < kGuideSnapDistance)
            return g + d; // the near edge on the guide
        if (std::abs(q - g) < kGuideSnapDistance)
            return g; // the pointer on the guide
        if (std::abs((q - d) + size - g) < kGuideSnapDistance)
            return g - size + d; // the far edge on the guide
    }
    return q;
}

int16_t clamp_coordinate(int32_t v)
{
    // A plain cast would wrap, turning 40000 into -25536; clamping gives 32767.
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

} // namespace

// The point is both input and result. Of a and b only the difference counts, as the rectangle's
// size; dx and dy say how far the pointer is from the near edges. Snapping works in picture
// pixels, unlike snap_point_to_guides.
void snap_rect_to_guides(DocumentRecord* document, OktPoint* window_point, OktPoint a, OktPoint b, int16_t dx,
                         int16_t dy)
{
    if (document == nullptr || document->guides == nullptr || window_point == nullptr)
        return;
    OktPoint q = picture_window_to_picture_point(*document, *window_point);
    q.h = clamp_coordinate(snap_rect_axis(document->guides->vertical, q.h, dx, b.h - a.h));
    q.v = clamp_coordinate(snap_rect_axis(document->guides->horizontal, q.v, dy, b.v - a.v));
    *window_point = picture_to_window_point(*document, q);
}

// ---- 'GUID' ------------------------------------------------------------------

// The two 4-byte fields are least significant byte first, except in the first
// record of a payload with an odd number of records: files of every earlier
// version were written so, and read back by the same rule.
OktHandle guides_to_handle(const DocumentRecord* document)
{
    if (document == nullptr || document->guides == nullptr)
        return nullptr;
    GuideSettings& guides = *document->guides;
    const size_t count = size_t(list_count(&guides.vertical)) + size_t(list_count(&guides.horizontal));
    // Keeps the byte size within the 32-bit length that OktNewHandle takes.
    if (count > size_t(INT32_MAX) / kGuideRecordSize)
        return nullptr;
    OktHandle handle = OktNewHandle(int32_t(count * kGuideRecordSize));
    if (handle == nullptr)
        return nullptr;
    auto* out = reinterpret_cast<uint8_t*>(*handle);
    size_t index = 0;
    // With three guides, record 0 is most significant byte first and records 1 and 2 are not; with
    // two guides, neither is. The reader has only the record count to tell by, so both sides must
    // derive the rule from it.
    const bool first_big = count % 2 == 1;
    const auto write_list = [&](CircularList& head, uint8_t vertical) {
        if (list_is_empty(&head))
            return;
        // Walks backwards, so the largest position comes first, as guides_from_handle needs. The
        // index runs on from the vertical list into the horizontal one, so record 0 is a
        // horizontal guide only when there are no vertical ones.
        for (CircularList* node = head.previous; node != &head; node = node->previous, ++index) {
            const Guide* g = guide_of(node);
            uint8_t* p = out + index * kGuideRecordSize;
            p[0] = vertical;
            if (index == 0 && first_big) {
                store_be32(p + 1, uint32_t(g->position));
                store_be32(p + 5, g->color);
            } else {
                store_le32(p + 1, uint32_t(g->position));
                store_le32(p + 5, g->color);
            }
            p[9] = g->locked;
        }
    };
    write_list(guides.vertical, 1);
    write_list(guides.horizontal, 0);
    // Done last, on the finished payload. The caller receives the handle, and a document without
    // guides gives an empty handle, not null.
    payload_to_machine_order(kChunkTypeGuides, handle);
    return handle;
}

void guides_from_handle(DocumentRecord* document, OktHandle handle)
{
    if (document == nullptr || document->guides == nullptr || handle == nullptr)
        return;
    const int32_t size = OktGetHandleSize(handle);
    if (size <= 0)
        return;
    // Bytes that do not fill a whole record are ignored: with 10-byte records, 25 bytes count as
    // two, and the even count then decides the byte order.
    const size_t count = size_t(size) / kGuideRecordSize;
    const bool first_big = count % 2 == 1;
    // The conversion to file order works on a copy, so the caller's handle is left as it was.
    std::vector<uint8_t> file_order(reinterpret_cast<const uint8_t*>(*handle),
                                    reinterpret_cast<const uint8_t*>(*handle) + size);
    payload_to_file_order(kChunkTypeGuides, file_order.data(), size);
    const uint8_t* in = file_order.data();
    GuideSettings& guides = *document->guides;
    // Heads that were never set up are made into empty lists. Guides already present stay, so the
    // result is in order only when the lists start out empty.
    if (guides.vertical.next == nullptr)
        list_init(&guides.vertical);
    if (guides.horizontal.next == nullptr)
        list_init(&guides.horizontal);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + i * kGuideRecordSize;
        const bool big = i == 0 && first_big;
        Guide* guide = new_guide(int32_t(big ? load_be32(p + 1) : load_le32(p + 1)));
        if (guide == nullptr)
            return; // what was read stays
        guide->color = big ? load_be32(p + 5) : load_le32(p + 5);
        guide->locked = p[9];
        // Records come largest first, so putting each at the front rebuilds ascending lists.
        list_insert_after(p[0] != 0 ? &guides.vertical : &guides.horizontal, &guide->links);
    }
}
