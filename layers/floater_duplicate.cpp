// Duplicating floaters: the copies of image-like floaters row by row with
// progress, of groups child by child, and of the other types by their own code.
#include <algorithm>

#include "effects/annotations.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/image_pyramid.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "text/text_services.h"

namespace {

// What copy_floater_to_image_layer gives its copy.
constexpr int16_t kPlacedCompositeMethod = 8;

bool is_image_like(const FloaterRecord* floater)
{
    return floater->type == kFloaterImage || floater->type == kFloaterWaterColor ||
           floater->type == kFloaterLiquidInk;
}

// The optional planes in the order they are copied: wet, fourth, depth.
constexpr TileGrid FloaterRecord::*kOptionalPlanes[] = {
    &FloaterRecord::second_plane, &FloaterRecord::fourth_plane, &FloaterRecord::third_plane};

// The rows of one copy: the source's bounds, row by row, from its plane
// offset into the copy's, under one progress report. Rows go from tile to
// tile, with no row buffer between.
class PlaneRowCopy {
  public:
    PlaneRowCopy(FloaterRecord* source, FloaterRecord* copy, int16_t height, int16_t width)
        : source_(source), copy_(copy), height_(height), width_(width)
    {
        total_ = height;
        for (TileGrid FloaterRecord::*plane : kOptionalPlanes)
            if ((source->*plane).valid)
                total_ += height;
    }
    int32_t total_rows() const { return total_; }

    // Copies every plane the source has, making the copy's optional planes
    // where missing. False on a cancel, a plane that cannot be made or a row
    // that cannot be moved.
    bool copy_planes()
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, kDuplicatingProgressString);
        progress_begin(title);
        bool done = copy_rows(source_->color_plane, copy_->color_plane);
        for (TileGrid FloaterRecord::*plane : kOptionalPlanes) {
            TileGrid& from = source_->*plane;
            TileGrid& to = copy_->*plane;
            if (!done || !from.valid)
                continue;
            done = to.valid || tile_grid_init_like(&to, copy_, copy_->width, copy_->height, &from);
            done = done && copy_rows(from, to);
        }
        progress_end();
        return done;
    }

  private:
    bool copy_rows(TileGrid& from, TileGrid& to)
    {
        for (int16_t y = 0; y < height_; ++y) {
            claim_band(to, y);
            if (!tile_grid_copy_row(&from, int16_t(source_->content_v + y), source_->content_h, &to,
                                    int16_t(copy_->content_v + y), copy_->content_h, width_))
                return false;
            ++rows_done_;
            // The user's stop is looked for once a band of tile rows: asking
            // takes in the pending input, which is not free for every row.
            const auto fraction = uint16_t((int64_t(rows_done_) * 0xFFFF) / total_);
            if (progress_update(fraction, rows_done_ % kTileSide == 0 ? 1 : 0))
                return false;
        }
        return true;
    }

    // Where the copy's rows start a band of whole tiles that they will fill
    // from its left edge on, those tiles are taken without being filled with
    // the plane's value first.
    void claim_band(TileGrid& to, int16_t y) const
    {
        const auto row = int16_t(copy_->content_v + y);
        if (copy_->content_h == 0 && row % kTileSide == 0 && height_ - y >= kTileSide)
            (void)tile_grid_claim_rows(&to, row, width_);
    }

    FloaterRecord* source_;
    FloaterRecord* copy_;
    int16_t height_, width_;
    int32_t total_ = 0;
    int32_t rows_done_ = 0;
};

int16_t rect_height(const OktRect& rect)
{
    return int16_t(rect.bottom - rect.top);
}

int16_t rect_width(const OktRect& rect)
{
    return int16_t(rect.right - rect.left);
}

bool rect_is_empty(const OktRect& rect)
{
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

// The record the copy's pixels go into: over the destination in the front
// document, the target re-made, or a new layer of the bounds' size.
FloaterRecord* make_image_copy(FloaterRecord* target, const FloaterRecord* source, const OktRect* destination,
                               DocumentRecord* document)
{
    const uint32_t fill = source->color_plane.fill;
    const int16_t height = rect_height(source->bounds), width = rect_width(source->bounds);
    // A water-colour layer's copy of its own size has its four planes from the start.
    if (source->type == kFloaterWaterColor && target == nullptr && destination == nullptr)
        return watercolor_layer_new_for_rect(document, &source->bounds);
    // So has a liquid-ink layer's, its volume and ink colour planes.
    if (source->type == kFloaterLiquidInk && target == nullptr && destination == nullptr)
        return liquid_ink_layer_new_for_rect(document, &source->bounds);
    if (destination != nullptr)
        return layer_new_for_rect(document, *destination, fill);
    if (target == nullptr)
        return layer_new_image(height, width, fill);
    for (TileGrid* plane :
         {&target->color_plane, &target->second_plane, &target->third_plane, &target->fourth_plane})
        tile_grid_free(plane);
    return layer_init_image(target, height, width, fill);
}

// The pending transform goes with the copy, holding one more use of what it shares.
void copy_pending_transform(const FloaterRecord* source, FloaterRecord* copy)
{
    copy->transform_kind = source->transform_kind;
    copy->transform_source = source->transform_source;
    copy->transform_pyramid = source->transform_pyramid;
    copy->transform = source->transform;
    copy->transform_mark = source->transform_mark;
    copy->transform_interpolation = source->transform_interpolation;
    copy->transform_retain_mask = source->transform_retain_mask;
    copy->transform_applied = source->transform_applied;
    if (source->transform_kind == kTransformNone)
        return;
    retain_image_pyramid(source->transform_pyramid);
    retain_transform_source(source->transform_source);
}

// What an image-like copy shares with its source besides the pixels; the
// copy's layer coordinates lie (dh, dv) from the source's.
void copy_image_attributes(FloaterRecord* source, FloaterRecord* copy, int16_t dh, int16_t dv)
{
    copy->mask_in_use = source->mask_in_use;
    copy->mask_inverted = source->mask_inverted;
    copy->background_masking_on = source->background_masking_on;
    copy->background_masking_inverted = source->background_masking_inverted;
    copy->painted_mask = source->painted_mask;
    copy->opacity = source->opacity;
    copy->composite_method = source->composite_method;
    copy->depth_method = source->depth_method;
    copy->marked_rect = source->marked_rect;
    if (!rect_is_empty(copy->marked_rect))
        OktOffsetRect(&copy->marked_rect, dh, dv);
    copy_path_list(&copy->paths, &source->paths);
    apply_path_transforms(&copy->paths, FixedPoint{int32_t(dh) << 16, int32_t(dv) << 16});
    copy_annotations(copy, source);
    offset_annotations(copy, dh, dv);
}

// Appends a copy of each child of `source` to `copy`'s children; with a
// destination each child goes as far from it as from the source's bounds.
bool duplicate_children(FloaterRecord* source, FloaterRecord* copy, const OktRect* destination)
{
    CircularList* head = &source->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        OktRect moved = child->bounds;
        if (destination != nullptr)
            OktOffsetRect(&moved, int16_t(destination->left - source->bounds.left),
                          int16_t(destination->top - source->bounds.top));
        FloaterRecord* child_copy = duplicate_floater(child, destination != nullptr ? &moved : nullptr);
        if (child_copy == nullptr)
            return false;
        list_insert_after(copy->floaters.previous, child_copy);
    }
    return true;
}

bool copy_link_text(const FloaterRecord* source, FloaterRecord* copy)
{
    if (source->link_text == nullptr)
        return true;
    return set_floater_link_text(copy, source->link_text + 1, source->link_text[0]);
}

// Steps a to f: a copy of the planes and attributes; null on failure.
FloaterRecord* duplicate_planes(FloaterRecord* target, FloaterRecord* source, const OktRect* destination,
                                DocumentRecord* document)
{
    source->content_h = int16_t(source->bounds.left - source->h);
    source->content_v = int16_t(source->bounds.top - source->v);
    const int16_t height = rect_height(source->bounds), width = rect_width(source->bounds);
    FloaterRecord* copy = make_image_copy(target, source, destination, document);
    if (copy == nullptr)
        return nullptr;
    copy->type = source->type;
    copy->bounds = source->bounds;
    copy->h = int16_t(copy->bounds.left - copy->content_h);
    copy->v = int16_t(copy->bounds.top - copy->content_v);
    PlaneRowCopy rows(source, copy, height, width);
    if (!rows.copy_planes()) {
        free_floater(copy);
        return nullptr;
    }
    copy_image_attributes(source, copy, int16_t(copy->content_h - source->content_h),
                          int16_t(copy->content_v - source->content_v));
    return copy;
}

// Steps 2g and 2h: the children, the link text and the parameters of the wet layers.
bool finish_image_copy(FloaterRecord* source, FloaterRecord* copy, const OktRect* destination)
{
    copy_pending_transform(source, copy);
    if (!duplicate_children(source, copy, destination) || !copy_link_text(source, copy))
        return false;
    if (source->type == kFloaterLiquidInk) {
        copy->liquid_ink_threshold = source->liquid_ink_threshold;
        copy->liquid_ink_amount = source->liquid_ink_amount;
        std::copy(std::begin(source->liquid_ink_private), std::end(source->liquid_ink_private),
                  copy->liquid_ink_private);
        copy->liquid_ink_value = source->liquid_ink_value;
    } else if (source->type == kFloaterWaterColor) {
        copy->water_color_dry = source->water_color_dry;
        copy->water_color_wet_rect = source->water_color_wet_rect;
        copy->composite_method = 1;
    }
    return true;
}

FloaterRecord* duplicate_image_like(FloaterRecord* target, FloaterRecord* source, const OktRect* destination,
                                    DocumentRecord* document)
{
    FloaterRecord* copy = duplicate_planes(target, source, destination, document);
    if (copy != nullptr && !finish_image_copy(source, copy, destination)) {
        free_floater(copy);
        return nullptr;
    }
    return copy;
}

FloaterRecord* duplicate_group(FloaterRecord* source, const OktRect* destination)
{
    compute_group_bounds(source);
    FloaterRecord* copy = new_group_floater();
    if (copy == nullptr)
        return nullptr;
    if (!duplicate_children(source, copy, destination) || !copy_link_text(source, copy)) {
        free_floater(copy);
        return nullptr;
    }
    copy->expanded = source->expanded;
    return copy;
}

FloaterRecord* duplicate_by_type(FloaterRecord* target, FloaterRecord* source, const OktRect* destination,
                                 DocumentRecord* document)
{
    switch (source->type) {
    case kFloaterImage:
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        return duplicate_image_like(target, source, destination, document);
    case kFloaterGroup:
        return duplicate_group(source, destination);
    case kFloaterShape:
        return duplicate_shape_record(static_cast<ShapeRecord*>(source));
    case kFloaterPlugin:
        return copy_plugin_floater(source);
    case kFloaterText:
        return copy_text_layer(source);
    default:
        return nullptr;
    }
}

} // namespace

FloaterRecord* duplicate_floater(FloaterRecord* floater, const OktRect* destination)
{
    return duplicate_floater_into(nullptr, floater, destination);
}

FloaterRecord* duplicate_floater_into(FloaterRecord* target, FloaterRecord* floater,
                                      const OktRect* destination)
{
    if (floater == nullptr)
        return nullptr;
    if (target != nullptr &&
        (destination != nullptr || (floater->type != kFloaterImage && floater->type != kFloaterWaterColor)))
        return nullptr;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        destination = nullptr;
    FloaterRecord* copy = duplicate_by_type(target, floater, destination, document);
    if (copy == nullptr)
        return nullptr;
    copy->bounds = floater->bounds;
    std::copy(std::begin(floater->name), std::end(floater->name), copy->name);
    copy_layer_mask(floater, copy, document != nullptr ? document->bounds : floater->bounds);
    return copy;
}

FloaterRecord* copy_floater_to_image_layer(FloaterRecord* floater)
{
    if (floater == nullptr || !is_image_like(floater))
        return nullptr;
    DocumentRecord* document = front_document();
    const OktRect bounds = floater->bounds;
    FloaterRecord* copy = duplicate_planes(nullptr, floater, &bounds, document);
    if (copy == nullptr)
        return nullptr;
    copy->mask_in_use = copy->mask_inverted = 0;
    copy->opacity = 0;
    copy->composite_method = kPlacedCompositeMethod;
    copy->depth_method = kDepthNone;
    if (!copy_link_text(floater, copy)) {
        free_floater(copy);
        return nullptr;
    }
    std::copy(std::begin(floater->name), std::end(floater->name), copy->name);
    return copy;
}
