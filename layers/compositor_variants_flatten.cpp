// layers/compositor_variants_flatten.cpp: which shape and text floaters the
// print path turns into pixels before it draws the rest as vectors, and the
// shapes' rendered layers it draws them from.
//
// A vector can be printed only when nothing drawn over it must be printed as
// pixels: an image floater, or a shape or text already marked, that meets it
// forces it to pixels too. Floaters are decided front to back so that what
// lies over a floater is decided before it.
#include "layers/compositor_variants.h"

#include <vector>

#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/text_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"

namespace {

constexpr uint16_t kFullOpacity = 0xFFFF;
// The undo label of the text conversion (string list 17).
constexpr int16_t kTextToShapesLabel = 309;
// A text effect mode that draws nothing beyond the text.
constexpr int16_t kTextEffectNone = 2;
// The second opacity flag that makes it an effect of its own.
constexpr int16_t kSecondOpacityEffect = 2;

uint32_t fill_method(uint32_t flags)
{
    return (flags >> 20) & 0x3F;
}

bool shape_needs_flattening(const ShapeRecord& shape)
{
    const bool fill = (shape.flags & kFloaterFillOn) != 0;
    const bool stroke = (shape.flags & kFloaterStrokeOn) != 0;
    const uint32_t method = fill_method(shape.flags);
    return (fill && shape.fill_opacity != kFullOpacity) || (stroke && shape.stroke_opacity != kFullOpacity) ||
           (method != 0 && method != 8);
}

// A text object that cannot say how it is drawn is printed as pixels.
bool text_needs_flattening(const TextFloaterRecord& text, bool with_effects)
{
    TextLook look;
    if (!text_object_look(text.text, &look))
        return true;
    const bool second_on = look.second_opacity_flag != 0;
    if (look.opacity < 1.0f || (second_on && look.second_opacity < 1.0f))
        return true;
    if (!with_effects)
        return false;
    return (look.effect_mode[0] != kTextEffectNone && look.effect_amount[0] > 0.0f) ||
           look.second_opacity_flag == kSecondOpacityEffect ||
           (look.effect_mode[1] != kTextEffectNone && look.effect_amount[1] > 0.0f);
}

bool is_vector(const FloaterRecord& floater)
{
    return floater.type == kFloaterShape || floater.type == kFloaterText;
}

bool visible(const FloaterRecord& floater)
{
    return (floater.flags & kFloaterHidden) == 0;
}

bool marked(const FloaterRecord& floater)
{
    return (floater.flags & kFloaterMarked) != 0;
}

// An image floater prints as a vector only as a plain opaque area clipped by
// a selection path of its own.
bool image_needs_pixels(FloaterRecord& floater)
{
    return floater.opacity != kFullOpacity || floater.composite_method != 0 || floater.feather_amount != 0 ||
           !path_list_has_attached_selection(&floater.paths);
}

bool meets(const FloaterRecord& a, const FloaterRecord& b)
{
    OktRect common;
    return OktSectRect(&a.bounds, &b.bounds, &common);
}

// The floaters in the order they are decided (front to back: children before
// the image container that holds them), each with its chain of enclosing
// containers, outermost first.
struct Visit {
    FloaterRecord* floater;
    std::vector<FloaterRecord*> containers;
};

void collect_front_to_back(CircularList* head, std::vector<FloaterRecord*>& containers,
                           std::vector<Visit>& out)
{
    for (CircularList* node = head->previous; node != head; node = node->previous) {
        auto* floater = static_cast<FloaterRecord*>(node);
        if (!list_is_empty(&floater->floaters)) {
            containers.push_back(floater);
            collect_front_to_back(&floater->floaters, containers, out);
            containers.pop_back();
        }
        if (floater->type != kFloaterGroup)
            out.push_back(Visit{floater, containers});
    }
}

// True when something in the subtree from `node` to the end of its list
// `head` that counts as lying over `floater` meets it.
bool overlap_from(const CircularList* head, const CircularList* node, const FloaterRecord& floater)
{
    for (; node != head; node = node->next) {
        const auto& other = *static_cast<const FloaterRecord*>(node);
        if (&other != &floater && meets(other, floater) &&
            (other.type == kFloaterImage || (is_vector(other) && marked(other))))
            return true;
        if (!list_is_empty(&other.floaters) && overlap_from(&other.floaters, other.floaters.next, floater))
            return true;
    }
    return false;
}

// What is drawn over the floater: the floaters after it in its list and, at
// each enclosing level, everything from the enclosing container on (the
// containers' own earlier children are looked at again).
bool overlapped(const Visit& visit, DocumentRecord* document)
{
    FloaterRecord* floater = visit.floater;
    CircularList* own = visit.containers.empty() ? &document->floaters : &visit.containers.back()->floaters;
    if (overlap_from(own, floater->next, *floater))
        return true;
    for (size_t level = visit.containers.size(); level-- > 0;) {
        CircularList* head = level == 0 ? &document->floaters : &visit.containers[level - 1]->floaters;
        if (overlap_from(head, visit.containers[level], *floater))
            return true;
    }
    return false;
}

void drop_shape_caches(ShapeRecord* shape)
{
    picture_release(shape->cached_fill_layer);
    picture_release(shape->cached_stroke_layer);
    shape->cached_fill_layer = nullptr;
    shape->cached_stroke_layer = nullptr;
}

// Decides one shape or text floater that is visible.
bool vector_needs_pixels(const Visit& visit, DocumentRecord* document)
{
    FloaterRecord* floater = visit.floater;
    if (floater_needs_flattening(floater))
        return true;
    if (floater->type == kFloaterText &&
        text_needs_flattening(*static_cast<TextFloaterRecord*>(floater), true))
        return true;
    return overlapped(visit, document);
}

bool shape_is_drawn(const ShapeRecord& shape)
{
    const bool stroke = (shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0;
    return ((shape.flags & kFloaterFillOn) != 0 || stroke) && shape.point_count != 1;
}

} // namespace

bool floater_needs_flattening(const FloaterRecord* floater)
{
    if (!visible(*floater))
        return true;
    switch (floater->type) {
    case kFloaterGroup:
        return false;
    case kFloaterShape:
        return shape_needs_flattening(*static_cast<const ShapeRecord*>(floater));
    case kFloaterText:
        return text_needs_flattening(*static_cast<const TextFloaterRecord*>(floater), false);
    default:
        return floater->mask_in_use != 0 || floater->background_masking_on != 0 ||
               floater->opacity != kFullOpacity || floater->composite_method != 0 || floater->show_mask != 0;
    }
}

int32_t mark_floaters_for_flattening(DocumentRecord* document, bool drop_caches)
{
    std::vector<FloaterRecord*> containers;
    std::vector<Visit> order;
    collect_front_to_back(&document->floaters, containers, order);
    for (const Visit& visit : order)
        visit.floater->flags &= ~kFloaterMarked;
    int32_t unmarked = 0;
    for (const Visit& visit : order) {
        FloaterRecord* floater = visit.floater;
        bool needs_pixels = false;
        if (is_vector(*floater) && visible(*floater)) {
            if (floater->type == kFloaterShape && drop_caches)
                drop_shape_caches(static_cast<ShapeRecord*>(floater));
            needs_pixels = vector_needs_pixels(visit, document);
        } else if (floater->type == kFloaterImage) {
            needs_pixels = image_needs_pixels(*floater);
        }
        if (needs_pixels)
            floater->flags |= kFloaterMarked;
        else
            ++unmarked;
    }
    return unmarked;
}

int32_t mark_floaters_for_flattening_all(DocumentRecord* document)
{
    return mark_floaters_for_flattening(document, true);
}

int32_t rasterize_shape_floaters(FloaterRecord* container, bool marked_only, bool include_hidden)
{
    struct Pass {
        bool marked_only, include_hidden;
        int32_t rendered = 0;
        bool alerted = false;
    } pass{marked_only, include_hidden};
    for_each_floater_in(
        container,
        [](FloaterRecord* floater, void* context) {
            auto& state = *static_cast<Pass*>(context);
            if (floater->type != kFloaterShape || (state.marked_only && !marked(*floater)) ||
                (!visible(*floater) && !state.include_hidden))
                return;
            auto* shape = static_cast<ShapeRecord*>(floater);
            if (!shape_is_drawn(*shape))
                return;
            FloaterRecord* fill = nullptr;
            FloaterRecord* stroke = nullptr;
            if (!render_shape_into_layers(shape, &fill, &stroke)) {
                // Once per call; the shape keeps no layers and is drawn directly.
                if (!state.alerted)
                    alert_message(kAlertOutOfMemory);
                state.alerted = true;
                return;
            }
            // Layers kept from before would be lost, not freed.
            drop_shape_caches(shape);
            shape->cached_fill_layer = fill;
            shape->cached_stroke_layer = stroke;
            if (!state.marked_only)
                shape->flags |= kFloaterMarked;
            ++state.rendered;
        },
        &pass);
    return pass.rendered;
}

int32_t rasterize_marked_shape_floaters(DocumentRecord* document)
{
    return rasterize_shape_floaters(document, true, false);
}

int32_t rasterize_all_shape_floaters(DocumentRecord* document, bool include_hidden)
{
    return rasterize_shape_floaters(document, false, include_hidden);
}

void convert_text_floater_to_shapes(TextFloaterRecord* text, FloaterRecord* target)
{
    // The conversion is the print path's own: it leaves no step to undo.
    UndoRecord* record = undo_begin_objects(kTextToShapesLabel);
    (void)text_to_shapes(text->text, target);
    if (record != nullptr)
        undo_record_free(&record->link);
}
