// effects/annotations.cpp: annotation records, their geometry, drawing,
// file form and PostScript text (annotations.h).
#include "effects/annotations.h"

#include "color/color_set_palette.h"
#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "toolkit/ui_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps annotations as records in their owner's circular list and turns them into window drawing,
// hit tests, PostScript lines and file records. Stored points are relative to the owner;
// annotation_window_points adds the owner's offset and maps to the window, and
// annotation_label_rect then places the label, so drawing, invalidation and clicks agree on
// positions. The drawing, bounds, hit and PostScript functions also descend through image
// children. add_annotation leaves its new record in current_annotation, which draw_annotations
// reads to invert that label. The drawing and PostScript functions do not test annotations_shown
// themselves.
uint8_t annotations_shown = 1;
// Holds plain pointers into an owner's list, so it is valid only while that record and owner live.
CurrentAnnotation current_annotation;

namespace {

// Calls `visit(record)` for each record of the owner's list.
template <class Visit> void each_annotation(const FloaterRecord* owner, Visit visit)
{
    const CircularList* head = &owner->annotations;
    if (list_is_empty(head))
        return;
    for (CircularList* node = head->next; node != head;) {
        // Read before the visit, so that a visitor may unlink or free the record it is given.
        CircularList* next = node->next;
        visit(static_cast<AnnotationRecord*>(node));
        node = next;
    }
}

// Calls `visit(child)` for each image child of the floater.
template <class Visit> void each_image_child(const FloaterRecord* floater, Visit visit)
{
    const CircularList* head = &floater->floaters;
    if (list_is_empty(head))
        return;
    // The next link is read after the visit, so unlike in each_annotation the visitor must leave
    // the child in the list.
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        // A child of another type, a group included, is passed over together with whatever it
        // contains.
        if (child->type == kFloaterImage)
            visit(child);
    }
}

bool owner_is_document(const DocumentRecord* document, const FloaterRecord* owner)
{
    // True means the stored points are already canvas points; for other owners the callers add or
    // subtract owner->h and owner->v.
    return owner == document || owner->is_document != 0;
}

AnnotationRecord* new_annotation()
{
    char* memory = OktNewPtrClear(int32_t(sizeof(AnnotationRecord)));
    // The memory comes from the platform allocator and the record is constructed in place, so it
    // must not be released with delete.
    return memory != nullptr ? new (memory) AnnotationRecord{} : nullptr;
}

void append_annotation(FloaterRecord* owner, AnnotationRecord* record)
{
    // A head that is still zero-filled has no links yet, so the list is set up on its first use.
    if (owner->annotations.next == nullptr)
        list_init(&owner->annotations);
    // The head's previous link is the tail, so records stay in the order they were added; drawing,
    // hit testing and the file records follow that order.
    list_insert_after(owner->annotations.previous, record);
}

// The pen, colour and font of the current port, put back when the scope
// ends, so that drawing the annotations leaves the window's port as it was.
class PortDrawingState {
  public:
    PortDrawingState()
    {
        OktGetPort(&port_);
        if (port_ == nullptr)
            return;
        pen_location_ = port_->pnLoc;
        pen_size_ = port_->pnSize;
        pen_mode_ = port_->pnMode;
        pen_pattern_ = port_->pnPat;
        pen_visible_ = port_->pnVis;
        font_ = port_->txFont;
        face_ = port_->txFace;
        size_ = port_->txSize;
        foreground_ = port_->rgbFgColor;
    }
    ~PortDrawingState()
    {
        if (port_ == nullptr)
            return;
        // Restores through the port remembered at construction, even if another port is current by
        // now.
        port_->pnLoc = pen_location_;
        port_->pnSize = pen_size_;
        port_->pnMode = pen_mode_;
        port_->pnPat = pen_pattern_;
        port_->pnVis = pen_visible_;
        port_->txFont = font_;
        port_->txFace = face_;
        port_->txSize = size_;
        port_->rgbFgColor = foreground_;
    }
    PortDrawingState(const PortDrawingState&) = delete;
    PortDrawingState& operator=(const PortDrawingState&) = delete;

  private:
    OktPort* port_ = nullptr;
    OktPoint pen_location_{}, pen_size_{};
    int16_t pen_mode_ = 0, pen_visible_ = 0, font_ = 0, size_ = 0;
    OktPattern pen_pattern_{};
    uint8_t face_ = 0;
    OktRGBColor foreground_{};
};

// The label's width in the current port's font.
int16_t label_width(const char* label)
{
    // The result depends on the font selected at the time, so a caller wanting the drawn width
    // must choose the interface font first.
    return OktTextWidth(label, 0, int16_t(std::strlen(label)));
}

// The label's width in the interface font it is drawn in.
int16_t ui_label_width(const char* label)
{
    // Measuring has to switch fonts; this puts the port's own font back on return.
    PortDrawingState kept;
    use_ui_font();
    return label_width(label);
}

// Makes the document's window the port for the scope's life.
class WindowPort {
  public:
    explicit WindowPort(const DocumentRecord* document)
    {
        OktGetPort(&saved_);
        // Without a window the current port stays in place, and the destructor then merely sets it
        // again.
        if (document->window != nullptr)
            OktSetPort(document->window);
    }
    ~WindowPort() { OktSetPort(saved_); }
    WindowPort(const WindowPort&) = delete;
    WindowPort& operator=(const WindowPort&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// The record's rectangle, clipped to the window, invalidated there.
void invalidate_annotation(const DocumentRecord* document, const FloaterRecord* owner,
                           const AnnotationRecord* record)
{
    if (document->window == nullptr)
        return;
    OktRect rect, clipped;
    annotation_rect(document, owner, record, &rect);
    // The rectangle is in window coordinates and OktInvalRect takes no window, so callers hold a
    // WindowPort around this function.
    if (OktSectRect(&rect, &document->window->portRect, &clipped))
        OktInvalRect(&clipped);
}

void put_i16(char* at, int16_t value)
{
    // Copied bytewise, so the buffer position needs no 16-bit alignment; the byte order is left as
    // it is.
    std::memcpy(at, &value, sizeof value);
}

int16_t get_i16(const char* at)
{
    int16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int16_t scaled(int16_t v, int16_t from, int16_t to)
{
    // Adding half the divisor first rounds a positive value to the nearest: v = 10, from = 4, to =
    // 3 gives (2 + 30) / 4 = 8 for 7.5. The product is taken in 32 bits, and from must not be 0.
    return int16_t((from / 2 + int32_t(v) * to) / from);
}

void write_owner_eps(DocumentRecord* document, FloaterRecord* owner, void (*emit)(const char*),
                     double print_scale)
{
    // PostScript uses canvas coordinates, without the window's zoom or scroll. A child is placed
    // by its own h and v alone; its parent's offset is not added.
    const int32_t h0 = owner_is_document(document, owner) ? 0 : owner->h;
    const int32_t v0 = owner_is_document(document, owner) ? 0 : owner->v;
    // The label buffer has room for 32 characters that all need a backslash, plus the terminator.
    char line[256], label[2 * kAnnotationLabelChars + 1];
    each_annotation(owner, [&](AnnotationRecord* record) {
        const OktPoint s{int16_t(record->source_v + v0), int16_t(record->source_h + h0)};
        const OktPoint d{int16_t(record->dest_v + v0), int16_t(record->dest_h + h0)};
        std::snprintf(line, sizeof line, "newpath %d %d moveto\r", s.h, s.v);
        emit(line);
        std::snprintf(line, sizeof line, "%d %d lineto stroke\r", d.h, d.v);
        emit(line);
        // The width is scaled and cut to a whole number twice: a label 60 wide at print_scale 2
        // gives e = 90, then 90 * 0.67 = 60.3, so 60 is passed on.
        const auto e = int16_t(std::trunc(label_width(record->label) * 3 / print_scale));
        OktRect rect;
        annotation_label_rect(s, d, int16_t(std::trunc(e * 0.67)), &rect);
        std::snprintf(line, sizeof line, "%d %d moveto\r", rect.left + 2, rect.top + 9);
        emit(line);
        annotation_eps_label(record->label, label, sizeof label);
        // The vertical axis is mirrored for the text alone; gsave and grestore keep the shift and
        // the mirroring from affecting the next annotation's line.
        std::snprintf(line, sizeof line, "gsave %d %d translate 1 -1 scale (%s) show grestore\r",
                      rect.left + 2, rect.top + 9, label);
        emit(line);
    });
    each_image_child(owner,
                     [&](FloaterRecord* child) { write_owner_eps(document, child, emit, print_scale); });
}

} // namespace

void annotation_label_for(uint32_t color, char label[kAnnotationLabelChars + 2])
{
    // The copy below adds no terminator, so the label relies on this clearing, which also leaves
    // it empty when no entry is found.
    std::memset(label, 0, kAnnotationLabelChars + 2);
    bool exact = false;
    uint32_t entry = 0;
    CountedString name = {};
    if (!nearest_color_set_entry(color & 0x00FFFFFF, &exact, &entry, name))
        return;
    // One place is given up for the star when the match is not exact. A 40-character name keeps 32
    // characters if exact, otherwise 31 with the star at index 31; index 32 stays zero either way.
    const int keep = std::min<int>(name[0], exact ? kAnnotationLabelChars : kAnnotationLabelChars - 1);
    std::memcpy(label, name + 1, size_t(keep));
    if (!exact)
        label[keep] = '*';
}

void annotation_eps_label(const char* label, char* out, size_t size)
{
    size_t n = 0;
    // Each turn may write two characters and the terminator must still fit. With size 65, the last
    // of 32 parentheses starts at n = 62 and ends at 63, leaving index 64 for the zero.
    for (const char* c = label; *c != 0 && n + 2 < size; ++c) {
        if (*c == '(' || *c == ')' || *c == '\\')
            out[n++] = '\\';
        out[n++] = *c;
    }
    if (size > 0)
        out[std::min(n, size - 1)] = 0;
}

void annotation_window_points(const AnnotationRecord* record, const DocumentRecord* document,
                              const FloaterRecord* owner, OktPoint* source, OktPoint* destination)
{
    // Goes from owner to canvas to window: a stored column of 12 in a layer at h = 100 is canvas
    // column 112, which picture_to_window_point then maps to the view.
    const int16_t h0 = owner_is_document(document, owner) ? 0 : owner->h;
    const int16_t v0 = owner_is_document(document, owner) ? 0 : owner->v;
    *source = picture_to_window_point(
        *document, OktPoint{int16_t(record->source_v + v0), int16_t(record->source_h + h0)});
    *destination = picture_to_window_point(
        *document, OktPoint{int16_t(record->dest_v + v0), int16_t(record->dest_h + h0)});
}

void annotation_label_rect(OktPoint source, OktPoint destination, int16_t text_width, OktRect* rect)
{
    const int32_t dv = destination.v - source.v, dh = destination.h - source.h;
    int32_t top = 0, left = 0;
    // With a width of 40, a line from (h 10, v 10) to (h 110, v 30) is mostly horizontal, so the
    // label has left 110, top 21, right 154 and bottom 33. Running leftwards, its right edge meets
    // the destination instead. Equal distances and a line of no length take the other branch.
    if (std::abs(dv) < std::abs(dh)) {
        top = destination.v - 9;
        left = dh <= 0 ? destination.h - text_width - 4 : destination.h;
    } else {
        left = destination.h - text_width / 2 - 2;
        // An upward line puts the 12-pixel label 2 pixels above the destination, a downward one 2
        // pixels below it, so the label does not cover the line's end.
        top = dv <= 0 ? destination.v - 14 : destination.v + 2;
    }
    *rect = OktRect{int16_t(top), int16_t(left), int16_t(top + 12), int16_t(left + text_width + 4)};
}

void annotation_rect(const DocumentRecord* document, const FloaterRecord* owner,
                     const AnnotationRecord* record, OktRect* rect)
{
    OktPoint s, d;
    annotation_window_points(record, document, owner, &s, &d);
    OktRect line, label;
    OktPt2Rect(s, d, &line);
    annotation_label_rect(s, d, ui_label_width(record->label), &label);
    OktUnionRect(&line, &label, rect);
    // A negative inset enlarges the rectangle. The pen draws below and to the right of its points,
    // so the bare rectangle would miss the line's last pixels.
    OktInsetRect(rect, -1, -1);
}

void add_annotation(DocumentRecord* document, FloaterRecord* owner, OktPoint source, OktPoint destination)
{
    if (document == nullptr || owner == nullptr || owner->type != kFloaterImage)
        return;
    // Only a spot inside the picture has a colour to name.
    if (source.h < 0 || source.v < 0 || source.h >= document->width || source.v >= document->height)
        return;
    // Set before the invalidations below, which act on the current port.
    WindowPort port(document);
    // Allocated before anything is changed, so a failure leaves the list, the script recording and
    // the selection as they were.
    AnnotationRecord* record = new_annotation();
    if (record == nullptr)
        return;
    // The reverse of annotation_window_points: canvas column 112 in a layer at h = 100 is stored
    // as 12, so the annotation follows the layer when it moves. The destination is not checked
    // against the picture and may lie outside it.
    const int16_t h0 = owner_is_document(document, owner) ? 0 : owner->h;
    const int16_t v0 = owner_is_document(document, owner) ? 0 : owner->v;
    record->source_v = int16_t(source.v - v0);
    record->source_h = int16_t(source.h - h0);
    record->dest_v = int16_t(destination.v - v0);
    record->dest_h = int16_t(destination.h - h0);
    // Reads the composited picture at the canvas point, so the label names the colour seen there,
    // which need not be the owner's own pixel.
    annotation_label_for(composite_pixel(document, source.h, source.v), record->label);
    append_annotation(owner, record);
    invalidate_annotation(document, owner, record);
    // Takes the canvas points as they came in, not the owner-relative ones just stored.
    record_annotation(source, destination);
    // The former selection must be redrawn without its inversion, so this has to come before
    // current_annotation is overwritten.
    if (current_annotation.record != nullptr)
        invalidate_annotation(document, current_annotation.owner, current_annotation.record);
    current_annotation = CurrentAnnotation{record, owner};
}

void draw_annotations(DocumentRecord* document, FloaterRecord* owner)
{
    // has_annotations looks through the children too, so a branch without annotations is left
    // before its port is touched.
    if (document == nullptr || owner == nullptr || document->type != kFloaterImage ||
        document->window == nullptr || !has_annotations(document, owner))
        return;
    // The window's port has to be set first, because PortDrawingState saves whichever port is
    // current when it is constructed.
    WindowPort port(document);
    PortDrawingState kept;
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktPenNormal();
    use_ui_font();
    each_annotation(owner, [&](AnnotationRecord* record) {
        OktPoint s, d;
        annotation_window_points(record, document, owner, &s, &d);
        OktMoveTo(s.h, s.v);
        OktLineTo(d.h, d.v);
        OktRect label;
        // Measures directly, since the interface font is already selected for the whole loop.
        annotation_label_rect(s, d, label_width(record->label), &label);
        OktMoveTo(int16_t(label.left + 2), int16_t(label.top + 9));
        // OktDrawString takes a length byte followed by the text; 34 bytes hold that byte and the
        // longest label of 32.
        uint8_t counted[kAnnotationLabelChars + 2] = {};
        counted[0] = uint8_t(std::strlen(record->label));
        std::memcpy(counted + 1, record->label, counted[0]);
        OktDrawString(counted);
        // Comes after the text because inverting flips the pixels already drawn.
        if (record == current_annotation.record)
            OktInvertRect(&label);
    });
    OktTextFont(0);
    OktTextSize(12);
    // Each child call selects its own port, pen and font, so it does not depend on the state left
    // here.
    each_image_child(owner, [&](FloaterRecord* child) { draw_annotations(document, child); });
}

bool has_annotations(const DocumentRecord* document, const FloaterRecord* floater)
{
    // A group is accepted as the starting floater, although each_image_child does not pass group
    // children on.
    if (floater == nullptr || (floater->type != kFloaterImage && floater->type != kFloaterGroup))
        return false;
    bool found = !list_is_empty(&floater->annotations);
    each_image_child(floater,
                     [&](FloaterRecord* child) { found = found || has_annotations(document, child); });
    return found;
}

void annotation_bounds(const DocumentRecord* document, const FloaterRecord* floater, OktRect* rect)
{
    *rect = OktRect{};
    if (document == nullptr || floater == nullptr)
        return;
    // Without a window the wide-open rectangle takes the port's place, so that the clipping below
    // does not cut anything away.
    const OktRect port = document->window != nullptr ? document->window->portRect : kOktWideOpenRect;
    const auto unite = [rect](const OktRect& more) {
        if (OktEmptyRect(&more))
            return;
        // The first rectangle found is copied rather than united, as the zero rectangle would
        // otherwise stretch the result to the window's origin.
        if (OktEmptyRect(rect))
            *rect = more;
        else
            OktUnionRect(rect, &more, rect);
    };
    each_annotation(floater, [&](AnnotationRecord* record) {
        OktRect r, clipped;
        annotation_rect(document, floater, record, &r);
        if (OktSectRect(&r, &port, &clipped))
            unite(clipped);
    });
    // The child call clears its rectangle before filling it, so each child needs one of its own;
    // passing rect would lose what was gathered so far.
    each_image_child(floater, [&](FloaterRecord* child) {
        OktRect r;
        annotation_bounds(document, child, &r);
        unite(r);
    });
}

AnnotationRecord* find_annotation_at(const DocumentRecord* document, FloaterRecord* floater, OktPoint point,
                                     FloaterRecord** owner)
{
    if (document == nullptr || floater == nullptr)
        return nullptr;
    AnnotationRecord* hit = nullptr;
    each_annotation(floater, [&](AnnotationRecord* record) {
        // The walk cannot be broken off, so the visits after a hit do nothing and the first match
        // stands.
        if (hit != nullptr)
            return;
        OktPoint s, d;
        OktRect label;
        annotation_window_points(record, document, floater, &s, &d);
        annotation_label_rect(s, d, ui_label_width(record->label), &label);
        // Only the label responds to a click, not the line. *owner is written on a hit alone, so a
        // caller must not read it after a null result.
        if (OktPtInRect(point, &label)) {
            hit = record;
            *owner = floater;
        }
    });
    each_image_child(floater, [&](FloaterRecord* child) {
        if (hit == nullptr)
            hit = find_annotation_at(document, child, point, owner);
    });
    return hit;
}

void write_annotations_eps(DocumentRecord* document, FloaterRecord* floater, void (*emit)(const char* line),
                           double print_scale)
{
    // A page of no scale has nowhere to put a label.
    if (document == nullptr || floater == nullptr || emit == nullptr || !(print_scale > 0.0) ||
        !std::isfinite(print_scale))
        return;
    // write_owner_eps measures labels in the current port, so the window's port stays set for the
    // whole output.
    WindowPort port(document);
    // The settings are written for the document alone, so layers sent in calls of their own rely
    // on the document's call having come first. The font line also needs `fact` to be defined in
    // the PostScript by then.
    if (owner_is_document(document, floater)) {
        emit("0 setgray\r");
        emit("0.5 setlinewidth\r");
        emit("currentfont 0.75 fact div scalefont setfont\r");
    }
    write_owner_eps(document, floater, emit, print_scale);
}

OktHandle annotations_record_handle(const FloaterRecord* owner)
{
    const int32_t count = list_count(&owner->annotations);
    OktHandle handle = OktNewHandleClear(count * kAnnotationFileRecordBytes);
    if (handle == nullptr)
        return nullptr;
    // Nothing is allocated while the records are written, so the block cannot move and one pointer
    // into it serves the whole loop.
    char* at = *handle;
    each_annotation(owner, [&at](AnnotationRecord* record) {
        put_i16(at, record->source_v);
        put_i16(at + 2, record->source_h);
        put_i16(at + 4, record->dest_v);
        put_i16(at + 6, record->dest_h);
        // Bytes 8 to 39 hold the label without its terminator; a full 32-character label leaves no
        // zero in the file record.
        std::memcpy(at + 8, record->label, kAnnotationLabelChars);
        at += kAnnotationFileRecordBytes;
    });
    return handle;
}

void read_annotations(FloaterRecord* owner, OktHandle handle)
{
    if (owner == nullptr || handle == nullptr)
        return;
    // The division drops an incomplete last record: 100 bytes give 2 records and the other 20
    // bytes are ignored.
    const int32_t count = OktGetHandleSize(handle) / kAnnotationFileRecordBytes;
    for (int32_t i = 0; i < count; ++i) {
        AnnotationRecord* record = new_annotation();
        if (record == nullptr)
            return;
        // The handle is dereferenced anew on each turn, because the allocation just above may have
        // moved its block.
        const char* at = *handle + i * kAnnotationFileRecordBytes;
        record->source_v = get_i16(at);
        record->source_h = get_i16(at + 2);
        record->dest_v = get_i16(at + 4);
        record->dest_h = get_i16(at + 6);
        // The new record's label starts zeroed and is 2 bytes longer than the field, so it ends in
        // a zero even when all 32 bytes are used.
        std::memcpy(record->label, at + 8, kAnnotationLabelChars);
        append_annotation(owner, record);
    }
}

void copy_annotations(FloaterRecord* to, const FloaterRecord* from)
{
    if (to == nullptr || from == nullptr)
        return;
    bool failed = false;
    each_annotation(from, [&](AnnotationRecord* record) {
        // After one failure no further allocation is tried, so the target receives an unbroken run
        // from the start of the list, never one with gaps.
        AnnotationRecord* copy = failed ? nullptr : new_annotation();
        if (copy == nullptr) {
            failed = true;
            return;
        }
        copy->source_v = record->source_v;
        copy->source_h = record->source_h;
        copy->dest_v = record->dest_v;
        copy->dest_h = record->dest_h;
        std::memcpy(copy->label, record->label, sizeof copy->label);
        append_annotation(to, copy);
    });
}

void offset_annotations(FloaterRecord* owner, int16_t dh, int16_t dv)
{
    if (owner == nullptr)
        return;
    // Both ends move by the same amount, so the line keeps its length and direction. The stored
    // points change without a redraw.
    each_annotation(owner, [dh, dv](AnnotationRecord* record) {
        record->source_h = int16_t(record->source_h + dh);
        record->dest_h = int16_t(record->dest_h + dh);
        record->source_v = int16_t(record->source_v + dv);
        record->dest_v = int16_t(record->dest_v + dv);
    });
}

void scale_annotations(FloaterRecord* owner, int16_t a, int16_t b, int16_t c, int16_t d)
{
    if (owner == nullptr || a == 0 || b == 0)
        return;
    each_annotation(owner, [=](AnnotationRecord* record) {
        // The pair a, c serves the rows and b, d the columns: with a = 200 and c = 100, row 51
        // becomes (100 + 5100) / 200 = 26. Labels keep their text and are not scaled.
        record->source_v = scaled(record->source_v, a, c);
        record->dest_v = scaled(record->dest_v, a, c);
        record->source_h = scaled(record->source_h, b, d);
        record->dest_h = scaled(record->dest_h, b, d);
    });
}

void relabel_annotation(DocumentRecord* document, FloaterRecord* owner, AnnotationRecord* record,
                        uint32_t color)
{
    if (document == nullptr || owner == nullptr || record == nullptr)
        return;
    WindowPort port(document);
    // Invalidated before and after the change, because the rectangle depends on the label's width:
    // if the new name is shorter, the old rectangle is what clears the remains of the longer one.
    invalidate_annotation(document, owner, record);
    annotation_label_for(color, record->label);
    invalidate_annotation(document, owner, record);
}

void record_annotation(OktPoint source, OktPoint destination)
{
    // The 8 added to the header size are the four 16-bit words that follow, so the two must change
    // together.
    const ScriptToken header{kTokenAnnotation, 0, kScriptTokenHeaderSize + 8};
    // Each point goes out column first, the opposite of the row-first order in the file records.
    const int16_t words[4] = {source.h, source.v, destination.h, destination.v};
    record_item(&header, sizeof header, kItemHeader);
    record_item(words, sizeof words, kItemWords16);
}
