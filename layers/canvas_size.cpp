// Adding and removing rows and columns: the command, the plane rebuilds and
// what moves with them.
#include "layers/canvas_size.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "effects/annotations.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/view_navigation.h"
#include "toolkit/circular_list.h"

namespace {

// Adds or removes rows and columns at the four sides of the canvas, a raster layer or a group's
// raster members, as an undoable step. change_canvas_size checks the amounts, opens the step and
// hands over to the resize routine for the target. That routine runs a CanvasRebuild, which makes
// the new grids, copies the kept pixels and then swaps the grids into place, leaving the old ones
// in the step's entries. Origins, bounds, paths and selections are moved afterwards, because they
// are clipped to the new size. Positive amounts add and negative ones remove.
constexpr int16_t kCanvasMaskLane = 3;
constexpr int16_t kAlertCanvasOutOfRange = 13; // "a value within the allowed range"
constexpr int16_t kLabelPathsRemoved = 251;    // the selection step of the paths left outside

bool canvas_image_like(const FloaterRecord& floater)
{
    return floater.type == kFloaterImage || floater.type == kFloaterWaterColor ||
           floater.type == kFloaterLiquidInk || floater.type == kFloaterPlugin;
}

// One rebuilt plane set: a layer's planes, or one user mask. The entry holds
// the new grids until they are exchanged, the replaced ones after.
struct CanvasJob {
    // For a mask job this is the record the mask belongs to, and the sizes below are that owner's.
    FloaterRecord* owner = nullptr;
    MaskRecord* mask = nullptr;
    // Owned by the job until commit() links it into the undo step and sets this to null.
    UndoLayerEntry* entry = nullptr;
    // Pairs by index: fresh[k] replaces live[k]. A layer can fill all four slots, a mask uses one.
    TileGrid* live[4] = {};
    TileGrid* fresh[4] = {};
    int count = 0;
    int32_t old_height = 0, old_width = 0, new_height = 0, new_width = 0;
    bool released_fourth = false; // the canvas's fourth plane goes into the entry
};

// The grid structures themselves are swapped, so pointers to the live grid stay good and now lead
// to the new tiles. Both owners are set again afterwards, since the swap carries the owner along
// with the contents; the replaced grid goes to the document.
void canvas_exchange(TileGrid& live, void* owner, TileGrid& kept, DocumentRecord* document)
{
    std::swap(live, kept);
    tile_grid_set_owner(&live, owner);
    tile_grid_set_owner(&kept, document);
}

// Every new grid of a change, masks included, is made before any is
// exchanged, so that a failure anywhere leaves every target as it was.
class CanvasRebuild {
  public:
    CanvasRebuild(UndoRecord& record, CanvasAmounts amounts) : record_(record), amounts_(amounts) {}
    // Entries that were never committed are discarded here with their new grids, which is how a
    // failed rebuild cleans up. Committed jobs hand over null.
    ~CanvasRebuild()
    {
        for (CanvasJob& job : jobs_)
            undo_layer_entry_discard(job.entry);
        record_.building = 0;
    }
    CanvasRebuild(const CanvasRebuild&) = delete;
    CanvasRebuild& operator=(const CanvasRebuild&) = delete;

    // The planes and user masks of a raster owner; 0, or the alert to show.
    int16_t add_owner(FloaterRecord& owner, bool is_document)
    {
        // A side that would fall below one or exceed the largest comes back as 0 and ends the
        // rebuild before anything is made for this owner.
        const int32_t new_height = canvas_size_new_side(owner.height, amounts_.top, amounts_.bottom);
        const int32_t new_width = canvas_size_new_side(owner.width, amounts_.left, amounts_.right);
        if (new_height == 0 || new_width == 0)
            return kAlertCanvasNoPlanes;
        // One row buffer serves all the jobs, so it must hold the widest old or new row among
        // them. An owner going from 100 to 130 columns asks for 130, one going from 100 to 60 asks
        // for 100.
        row_width_ = std::max({row_width_, new_width, int32_t(owner.width)});
        // Stays set while new grids are being made and filled; commit() or the destructor clears
        // it.
        record_.building = 1;
        CanvasJob* job = start_job(owner, nullptr, new_height, new_width);
        if (job == nullptr)
            return kAlertCanvasNoMemory;
        // This refers to an element of jobs_, so it must not be used once another job is added;
        // the masks, which add jobs, come last for that reason.
        CanvasJob& added = *job;
        UndoLayerEntry& entry = *added.entry;
        const auto add_plane = [&](TileGrid& live, TileGrid& fresh) {
            added.live[added.count] = &live;
            added.fresh[added.count] = &fresh;
            ++added.count;
        };
        bool made = true;
        if (is_document) {
            // New canvas area shows the paper colour with its top byte set to 255; the other grid
            // properties come from the old colour plane.
            auto& document = static_cast<DocumentRecord&>(owner);
            const TileGrid& colour = owner.color_plane;
            made = tile_grid_init(&entry.colour, &owner, int16_t(new_width), int16_t(new_height),
                                  document.paper_color | 0xFF000000u, colour.element_type, colour.in_use,
                                  colour.range_min, colour.range_max);
            add_plane(owner.color_plane, entry.colour);
            // The canvas's fourth plane gets no resized replacement. commit() moves it into the
            // entry instead, so undo still has it.
            added.released_fourth = owner.fourth_plane.valid != 0;
        } else {
            made = tile_grid_init_like(&entry.colour, &owner, int16_t(new_width), int16_t(new_height),
                                       &owner.color_plane);
            add_plane(owner.color_plane, entry.colour);
            if (made && owner.fourth_plane.valid) {
                made = tile_grid_init_like(&entry.fourth, &owner, int16_t(new_width), int16_t(new_height),
                                           &owner.fourth_plane);
                add_plane(owner.fourth_plane, entry.fourth);
            }
        }
        // The canvas's second plane follows the new size too: a plane of the
        // old size under a canvas of the new one would be read out of step.
        if (made && owner.second_plane.valid) {
            made = tile_grid_init_like(&entry.second, &owner, int16_t(new_width), int16_t(new_height),
                                       &owner.second_plane);
            add_plane(owner.second_plane, entry.second);
        }
        if (made && owner.third_plane.valid) {
            made = tile_grid_init_like(&entry.third, &owner, int16_t(new_width), int16_t(new_height),
                                       &owner.third_plane);
            add_plane(owner.third_plane, entry.third);
        }
        // The entry already belongs to a job, so whatever grids were made go when the rebuild is
        // destroyed.
        if (!made)
            return kAlertCanvasNoPlanes;
        // Each user mask becomes a job with an entry of its own, placed after its owner's job;
        // commit() relies on that order.
        for (MaskRecord* mask : user_masks_of(&owner))
            if (const int16_t alert = add_mask(owner, *mask, new_height, new_width); alert != 0)
                return alert;
        return 0;
    }

    // Copies the kept block of every plane into its new grid.
    bool copy_rows()
    {
        std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(std::max(row_width_, 1))]);
        if (row == nullptr) {
            failure_alert_ = kAlertCanvasNoMemory;
            return false;
        }
        // A removal at the top or left moves the place read from, an addition moves the place
        // written to. With top -10 reading starts at row 10 and writing at row 0; with top 10 it
        // is the other way round.
        const int32_t source_y = std::max<int32_t>(-amounts_.top, 0);
        const int32_t source_x = std::max<int32_t>(-amounts_.left, 0);
        const int32_t target_y = std::max<int32_t>(amounts_.top, 0);
        const int32_t target_x = std::max<int32_t>(amounts_.left, 0);
        bool copied = true;
        for (const CanvasJob& job : jobs_) {
            // Only removals reduce the kept block. A height of 100 with top -10 and bottom 20
            // keeps 90 rows, though the new height is 110.
            const int32_t rows =
                job.old_height + std::min<int32_t>(amounts_.top, 0) + std::min<int32_t>(amounts_.bottom, 0);
            const int32_t columns =
                job.old_width + std::min<int32_t>(amounts_.left, 0) + std::min<int32_t>(amounts_.right, 0);
            // Possible even with a valid new size: a height of 10 with top -20 and bottom 30 gives
            // 20 new rows but keeps none of the old. The new grid then stays as it was created.
            if (rows <= 0 || columns <= 0)
                continue;
            for (int k = 0; k < job.count && copied; ++k) {
                if (job.mask != nullptr) {
                    // Mask bytes travel through one byte lane of the 32-bit row buffer. Just the
                    // kept span is written; the rest of the new mask keeps the fill it was created
                    // with.
                    for (int32_t y = 0; y < rows && copied; ++y)
                        copied = tile_grid_get_byte_row_to_lane(job.live[k], int16_t(source_y + y),
                                                                int16_t(source_x), int16_t(columns),
                                                                row.get(), kCanvasMaskLane, 0) &&
                                 tile_grid_put_byte_row_from_lane(job.fresh[k], int16_t(target_y + y),
                                                                  int16_t(target_x), int16_t(columns),
                                                                  row.get(), kCanvasMaskLane, 0);
                    continue;
                }
                // The row buffer is passed on as the fill row, which the band copy overwrites for
                // each plane.
                copied = copy_plane_bands(job, k, rows, columns, row.get());
            }
        }
        if (!copied)
            failure_alert_ = kAlertCanvasNoPlanes;
        return copied;
    }

    // Exchanges every plane and links every entry into the step; the owners
    // take their new sizes. Nothing can fail from here on.
    void commit()
    {
        // The document takes over the replaced grids, whose former owners now hold the new ones.
        DocumentRecord* document = record_.document;
        for (CanvasJob& job : jobs_) {
            UndoLayerEntry& entry = *job.entry;
            entry.layer = job.owner;
            entry.mask = job.mask;
            entry.dh = amounts_.left;
            entry.dv = amounts_.top;
            entry.extend_flag = job.owner->is_document;
            // A mask's grid is owned by the mask record, not by the layer the mask lies on.
            void* holder = job.mask != nullptr ? static_cast<void*>(job.mask) : static_cast<void*>(job.owner);
            for (int k = 0; k < job.count; ++k)
                canvas_exchange(*job.live[k], holder, *job.fresh[k], document);
            if (job.mask == nullptr) {
                FloaterRecord& owner = *job.owner;
                // The old size, bounds, origin and selection must be stored before the owner's
                // size is overwritten below.
                entry.height = owner.height;
                entry.width = owner.width;
                entry.bounds = owner.bounds;
                entry.origin_h = owner.h;
                entry.origin_v = owner.v;
                entry.selection_rect = owner.selection_rect;
                if (job.released_fourth)
                    canvas_exchange(owner.fourth_plane, &owner, entry.fourth, document);
                owner.height = int16_t(job.new_height);
                owner.width = int16_t(job.new_width);
            } else {
                // The old size comes from the job because the owner's own job ran earlier and has
                // already given the owner its new one.
                entry.height = int16_t(job.old_height);
                entry.width = int16_t(job.old_width);
            }
            // A null link means the list has never been set up. Inserting after the head's
            // previous node appends, so entries stand in the order of the jobs.
            if (record_.layer_entries.next == nullptr)
                list_init(&record_.layer_entries);
            list_insert_after(record_.layer_entries.previous, &entry.link);
            // The entry now belongs to the undo record; a pointer left here would make the
            // destructor discard it.
            job.entry = nullptr;
        }
        record_.building = 0;
    }

    int16_t failure_alert() const { return failure_alert_; }

  private:
    // A 32-bit plane band by band: each band's new tiles are taken whole
    // without being filled first, so every row of the band is put across
    // the whole width, the kept span copied and the rest the plane's fill.
    bool copy_plane_bands(const CanvasJob& job, int k, int32_t rows, int32_t columns, uint32_t* fill_row)
    {
        // The offsets are worked out as in copy_rows(), and what remains right of the kept span is
        // filled. A width of 100 with left 10 and right 20 becomes 130: 10 columns of fill, 100
        // copied, 20 of fill.
        TileGrid* live = job.live[k];
        TileGrid* fresh = job.fresh[k];
        const int32_t width = job.new_width, height = job.new_height;
        const int32_t source_y = std::max<int32_t>(-amounts_.top, 0);
        const int32_t source_x = std::max<int32_t>(-amounts_.left, 0);
        const int32_t target_y = std::max<int32_t>(amounts_.top, 0);
        const int32_t target_x = std::max<int32_t>(amounts_.left, 0);
        const int32_t right = width - target_x - columns;
        // Planes can have different fills, so the row is set anew for each one. row_width_ covers
        // the new width.
        std::fill_n(fill_row, width, fresh->fill);
        bool copied = true;
        for (int32_t band = 0; band < height && copied; band += kTileSide) {
            // The last band is shorter when the height is not a multiple of the tile side.
            const int32_t band_rows = std::min<int32_t>(kTileSide, height - band);
            (void)tile_grid_claim_band(fresh, int16_t(band), int16_t(width), int16_t(band_rows));
            // Every row of a claimed band is put, a failure included.
            for (int32_t y = band; y < band + band_rows; ++y) {
                // The row's index within the kept block; a value outside it marks an added row,
                // which is fill from edge to edge.
                const int32_t kept = y - target_y;
                if (kept < 0 || kept >= rows) {
                    copied &= tile_grid_put_row(fresh, int16_t(y), 0, int16_t(width), fill_row);
                    continue;
                }
                if (target_x > 0)
                    copied &= tile_grid_put_row(fresh, int16_t(y), 0, int16_t(target_x), fill_row);
                // The &= evaluates its right side even after a failure, where && would skip the
                // call and leave claimed rows unwritten. The failure takes effect at the end of
                // the band.
                copied &= tile_grid_copy_row(live, int16_t(source_y + kept), int16_t(source_x), fresh,
                                             int16_t(y), int16_t(target_x), int16_t(columns));
                if (right > 0)
                    copied &= tile_grid_put_row(fresh, int16_t(y), int16_t(target_x + columns),
                                                int16_t(right), fill_row);
            }
        }
        return copied;
    }

    // A job with its entry, or null when the entry cannot be had.
    CanvasJob* start_job(FloaterRecord& owner, MaskRecord* mask, int32_t new_height, int32_t new_width)
    {
        // The old size is read now, while the owner still has it.
        CanvasJob job;
        job.owner = &owner;
        job.mask = mask;
        job.old_height = owner.height;
        job.old_width = owner.width;
        job.new_height = new_height;
        job.new_width = new_width;
        job.entry = undo_layer_entry_new(kCanvasSizeEntryBytes);
        if (job.entry == nullptr)
            return nullptr;
        // The returned pointer lasts until the next job is added, since growing the vector may
        // move its elements.
        jobs_.push_back(job);
        return &jobs_.back();
    }

    // The new grid is sized in words: a width of 101 takes 26 words, room for 104 mask bytes. The
    // job still carries the width in pixels, which the byte-row copy counts in.
    int16_t add_mask(FloaterRecord& owner, MaskRecord& mask, int32_t new_height, int32_t new_width)
    {
        CanvasJob* job = start_job(owner, &mask, new_height, new_width);
        if (job == nullptr)
            return kAlertCanvasNoMemory;
        CanvasJob& added = *job;
        TileGrid& live = mask.mask_pixels;
        // Four mask bytes a word, the width rounded up to whole words.
        if (!tile_grid_init(&added.entry->colour, &mask, int16_t((new_width + 3) / 4), int16_t(new_height),
                            live.fill, live.element_type, live.in_use, live.range_min, live.range_max))
            return kAlertCanvasNoPlanes;
        added.live[0] = &live;
        added.fresh[0] = &added.entry->colour;
        added.count = 1;
        return 0;
    }

    // Held by reference, and used by the destructor too, so the record must outlive the rebuild.
    UndoRecord& record_;
    CanvasAmounts amounts_;
    std::vector<CanvasJob> jobs_;
    int32_t row_width_ = 0;
    int16_t failure_alert_ = kAlertCanvasNoPlanes;
};

void canvas_busy_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// Collects the image-like members of a group, groups recursively.
void canvas_collect_members(FloaterRecord& group, std::vector<FloaterRecord*>& out)
{
    // A null link means the group's member ring was never set up, and walking it would follow that
    // null.
    if (group.floaters.next == nullptr)
        return;
    for (CircularList* node = group.floaters.next; node != &group.floaters; node = node->next) {
        auto* member = static_cast<FloaterRecord*>(node);
        // A nested group contributes its members, never itself, as it has no place among the plane
        // owners. Shapes and text are passed over.
        if (member->type == kFloaterGroup)
            canvas_collect_members(*member, out);
        else if (member->type == kFloaterImage || member->type == kFloaterWaterColor ||
                 member->type == kFloaterLiquidInk)
            out.push_back(member);
    }
}

void canvas_recompute_groups(FloaterRecord& group)
{
    if (group.floaters.next == nullptr)
        return;
    for (CircularList* node = group.floaters.next; node != &group.floaters; node = node->next) {
        auto* member = static_cast<FloaterRecord*>(node);
        // Inner groups are computed first, because the enclosing group's bounds depend on theirs.
        if (member->type == kFloaterGroup)
            canvas_recompute_groups(*member);
    }
    compute_group_bounds(&group);
}

// Runs one rebuild over `owners`: every grid made, every block copied, then
// all exchanged, or nothing changed and the alert shown.
bool canvas_rebuild_owners(const std::vector<FloaterRecord*>& owners, CanvasAmounts amounts, bool is_document)
{
    // The caller must have opened the undo step already: the entries are linked into whichever
    // record is newest.
    UndoRecord* record = undo_newest_record();
    if (record == nullptr || record->document == nullptr) {
        alert_message(kAlertCanvasNoPlanes);
        return false;
    }
    canvas_busy_cursor();
    // Lives to the end of the function, so the failure return below releases all new grids and
    // entries that were made.
    CanvasRebuild rebuild(*record, amounts);
    int16_t alert = 0;
    // The first owner that fails stops the loop. No owner has been altered yet, since the grids
    // are exchanged in commit() alone.
    for (FloaterRecord* owner : owners)
        if ((alert = rebuild.add_owner(*owner, is_document)) != 0)
            break;
    if (alert == 0 && !rebuild.copy_rows())
        alert = rebuild.failure_alert();
    if (alert != 0) {
        OktInitCursor();
        alert_message(alert);
        return false;
    }
    rebuild.commit();
    OktInitCursor();
    return true;
}

bool rects_meet(const OktRect& a, const OktRect& b)
{
    OktRect common{};
    return OktSectRect(&a, &b, &common);
}

void clip_rect_to(OktRect& r, int16_t height, int16_t width)
{
    const OktRect whole{0, 0, height, width};
    OktRect clipped{};
    // Rectangles that do not meet give all zeros, an empty rectangle that later steps recognise.
    if (!OktSectRect(&r, &whole, &clipped))
        clipped = OktRect{};
    r = clipped;
}

bool amounts_remove_only(CanvasAmounts a)
{
    // Four zeros count as removing only; a mix of additions and removals does not.
    return a.top <= 0 && a.left <= 0 && a.bottom <= 0 && a.right <= 0;
}

bool amounts_any_positive(CanvasAmounts a)
{
    return a.top > 0 || a.left > 0 || a.bottom > 0 || a.right > 0;
}

bool amounts_any_negative(CanvasAmounts a)
{
    return a.top < 0 || a.left < 0 || a.bottom < 0 || a.right < 0;
}

// Whether every plane owner under the target keeps at least one row and one
// column and stays within the largest side.
bool canvas_target_fits(FloaterRecord& target, CanvasAmounts a)
{
    std::vector<FloaterRecord*> owners;
    if (target.type == kFloaterGroup)
        canvas_collect_members(target, owners);
    else
        owners.push_back(&target);
    // One member that would vanish or grow too large refuses the whole group. A group without
    // raster members fits with any amounts.
    for (const FloaterRecord* owner : owners)
        if (canvas_size_new_side(owner->height, a.top, a.bottom) == 0 ||
            canvas_size_new_side(owner->width, a.left, a.right) == 0)
            return false;
    return true;
}

void canvas_invalidate_target(DocumentRecord* document, FloaterRecord* target)
{
    // The canvas is repainted from its own size, a floater from its bounds, which are in canvas
    // coordinates.
    if (target == document)
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    else
        picture_invalidate_rect(document, target->bounds);
}

// The pixels keep their place on the canvas: the origin takes the added
// rows and columns, the bounds come from the new planes' pixels.
void canvas_place_rebuilt_floater(FloaterRecord& floater, int16_t left, int16_t top)
{
    // The old bounds are kept because the area they cover must be repainted after the floater has
    // changed.
    const OktRect visual = floater.bounds;
    // With h 50 and left 10 the origin becomes 40. The pixel from old column 0 is now in column
    // 10, so it still shows at 50.
    floater.h = int16_t(floater.h - left);
    floater.v = int16_t(floater.v - top);
    floater.bounds = OktRect{floater.v, floater.h, int16_t(floater.v + floater.height),
                             int16_t(floater.h + floater.width)};
    // Expects the new size, origin and bounds to be in place: it repaints from these bounds and
    // clips the selection to the new size.
    extend_floater_planes(&floater, left, top, 0);
    if (DocumentRecord* front = front_document())
        picture_invalidate_rect(front, visual);
    layer_update_bounds(&floater, 0);
}

} // namespace

int32_t canvas_size_new_side(int32_t side, int32_t a, int32_t b)
{
    // Summed in 64 bits so that large amounts cannot overflow. Zero can stand for refusal because
    // an accepted side is at least 1.
    const int64_t sum = int64_t(side) + a + b;
    return sum >= 1 && sum <= kCanvasSizeLargestSide ? int32_t(sum) : 0;
}

CanvasAmounts canvas_size_limit_removals(CanvasAmounts amounts, int32_t height, int32_t width)
{
    const auto limit = [](int16_t& first, int16_t& second, int32_t side) {
        // Additions are ignored here, so an added row at one side does not make up for one removed
        // at the other.
        const int32_t removed = std::max<int32_t>(-first, 0) + std::max<int32_t>(-second, 0);
        if (removed < side)
            return;
        // For a side of 100 with -80 and -50, 130 are removed and the excess is 31. The larger
        // removal shrinks to -49, which leaves 99 removed and one kept. On a tie the first side
        // gives way.
        const int32_t excess = removed - (side - 1);
        int16_t& larger = -first >= -second ? first : second;
        larger = int16_t(larger + excess);
    };
    limit(amounts.top, amounts.bottom, height);
    limit(amounts.left, amounts.right, width);
    return amounts;
}

bool resize_image_layer_planes(FloaterRecord* floater, int16_t top, int16_t left, int16_t bottom,
                               int16_t right)
{
    if (floater == nullptr || floater->is_document || !canvas_image_like(*floater))
        return false;
    const CanvasAmounts amounts{top, left, bottom, right};
    // Needs an open undo step. On failure the alert has been shown and the floater is as it was.
    if (!canvas_rebuild_owners({floater}, amounts, false))
        return false;
    canvas_place_rebuilt_floater(*floater, left, top);
    return true;
}

bool resize_group_members(FloaterRecord* group, int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    if (group == nullptr || group->type != kFloaterGroup)
        return false;
    std::vector<FloaterRecord*> members;
    canvas_collect_members(*group, members);
    const CanvasAmounts amounts{top, left, bottom, right};
    // The members go through a single rebuild, so a failure in one leaves the others unchanged
    // too. A group with nothing to rebuild still counts as done.
    if (!members.empty() && !canvas_rebuild_owners(members, amounts, false))
        return false;
    for (FloaterRecord* member : members)
        canvas_place_rebuilt_floater(*member, left, top);
    // Has to follow the placing of the members, whose bounds the group's are made from.
    canvas_recompute_groups(*group);
    return true;
}

bool resize_document_canvas(DocumentRecord* document, int16_t top, int16_t left, int16_t bottom,
                            int16_t right)
{
    if (document == nullptr)
        return false;
    const CanvasAmounts amounts{top, left, bottom, right};
    // Refused here without an alert; the rebuild would show one for the same amounts.
    if (canvas_size_new_side(document->height, top, bottom) == 0 ||
        canvas_size_new_side(document->width, left, right) == 0)
        return false;
    if (!canvas_rebuild_owners({document}, amounts, true))
        return false;
    document->bounds = OktRect{0, 0, document->height, document->width};
    // Moves floaters, paths and selection into the new coordinates, which the tests for objects
    // outside the canvas below depend on.
    extend_floater_planes(document, left, top, 1);
    if (amounts_remove_only(amounts)) {
        remove_floaters_outside(document);
        if (list_is_empty(&document->paths)) {
            // Without paths the marquee is simply updated; otherwise the selection is rendered
            // again from the paths that remain.
            update_selection_marquee(nullptr);
        } else {
            remove_paths_outside(document);
            render_paths_into_selection(document, nullptr, 1);
        }
    }
    document->changed = 1;
    update_menus();
    return true;
}

// Brings what lies on the record into line after its planes have changed size. The record must
// already have its new height and width. For the document, floaters, marquee and annotations move
// as well; a floater's own origin and bounds are left to the caller.
void extend_floater_planes(FloaterRecord* record, int16_t left, int16_t top, uint8_t is_document)
{
    if (record == nullptr)
        return;
    DocumentRecord* front = front_document();
    OktRect visual{};
    if (!is_document) {
        // The floater's own origin and bounds are its entry's to exchange
        // (the rebuild sets them, undo swaps them back): only the trim.
        visual = record->bounds;
        layer_trim_current(record);
    }
    if (left != 0 || top != 0) {
        // Objects move by the rows and columns added in front of them: with left 10 a floater at
        // 50 goes to 60, with left -10 to 40.
        if (is_document) {
            auto* document = static_cast<DocumentRecord*>(record);
            if (document->floaters.next != nullptr)
                for (CircularList* node = document->floaters.next; node != &document->floaters;
                     node = node->next)
                    (void)offset_floater(static_cast<FloaterRecord*>(node), left, top);
            offset_marquee_outline(document, left, top);
            if (!OktEmptyRect(&document->marquee_bounds))
                OktOffsetRect(&document->marquee_bounds, left, top);
            offset_annotations(document, left, top);
        }
        // Paths are held in 16.16 fixed point, so a shift of 3 pixels is passed as 196608.
        if (record->paths.next != nullptr)
            apply_path_transforms(&record->paths, FixedPoint{int32_t(left) * 65536, int32_t(top) * 65536});
        if (!OktEmptyRect(&record->selection_rect))
            OktOffsetRect(&record->selection_rect, left, top);
    }
    // Clipping comes after the shift; done before it, parts that the shift brings inside would
    // already be lost.
    clip_rect_to(record->selection_rect, record->height, record->width);
    if (is_document) {
        auto* document = static_cast<DocumentRecord*>(record);
        clip_rect_to(document->marquee_bounds, document->height, document->width);
        // The view's origin moves by the same amount as the contents, in 16.16 fixed point, and
        // must be set before the view transform is updated.
        document->picture_origin.x += int32_t(left) * 65536;
        document->picture_origin.y += int32_t(top) * 65536;
        if (document->window != nullptr) {
            compute_scroll_extents(document);
            update_view_transform(document); // redraws the whole content
            update_scroll_bars(document->window);
        }
        return;
    }
    if (front != nullptr) {
        picture_invalidate_rect(front, visual);
        update_dynamic_floaters_above(front, record);
    }
}

void remove_floaters_outside(DocumentRecord* document)
{
    if (document == nullptr || document->floaters.next == nullptr)
        return;
    const OktRect canvas{0, 0, document->height, document->width};
    FloaterRecord* current = document->current_floater;
    bool opened = false, current_removed = false;
    for (CircularList* node = document->floaters.next; node != &document->floaters;) {
        auto* floater = static_cast<FloaterRecord*>(node);
        // The next node is read first, because the current one may be unlinked and released below.
        node = node->next;
        if (rects_meet(floater->bounds, canvas))
            continue;
        // The step is opened at the first floater to go, so a canvas that loses none gets no step.
        if (!opened)
            opened = undo_begin_objects(kRemoveOutsideLabel) != nullptr;
        // The current floater also goes when a removed group contains it. This is asked before the
        // group is deleted, while its members can still be searched.
        current_removed |= floater == current || (current != nullptr && floater->type == kFloaterGroup &&
                                                  find_floater_parent(floater, current) != nullptr);
        // When the step records the deletion, the floater is left to it. Without a step, or when
        // noting fails, it is unlinked and released here.
        if (!opened || !undo_note_object_deleted(floater, nullptr)) {
            // Kept by no step, the floater would belong to nobody.
            list_unlink(floater);
            release_floater(floater);
        }
    }
    if (opened)
        undo_close_step();
    // The selection is set again in either case: to none if the current floater was lost,
    // otherwise to the same one.
    set_current_floater(document, current_removed ? nullptr : current);
    update_ui_for_current_floater(1);
}

void remove_paths_outside(DocumentRecord* document)
{
    if (document == nullptr || list_is_empty(&document->paths))
        return;
    // Rounds 16.16 to the nearest pixel, 1.5 giving 2. The sum is made in 64 bits so that adding
    // the half cannot overflow.
    const auto pixel = [](int32_t v) { return (int64_t(v) + 0x8000) >> 16; };
    bool opened = false;
    CircularList* head = &document->paths;
    for (CircularList* node = head->next; node != head;) {
        CircularList* next = node->next;
        PathRecord* path = as_path(node);
        const IntRect& b = path->bounds;
        // Bounds with left beyond right count as outside. Edges are compared after rounding: on a
        // canvas 100 wide, a path starting at 99.5 rounds to 100 and is removed.
        const bool overlaps = b.left <= b.right && pixel(b.right) > 0 && pixel(b.left) < document->width &&
                              pixel(b.bottom) > 0 && pixel(b.top) < document->height;
        if (!overlaps) {
            // The selection step is begun before the first path is unlinked, and once for however
            // many follow.
            if (!opened)
                (void)undo_begin_selection(document, kLabelPathsRemoved);
            opened = true;
            list_unlink(path);
            free_path(path);
        }
        node = next;
    }
}

bool change_canvas_size(bool given, int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // A current floater takes the change; without one it goes to the canvas itself.
    const bool on_floater = doc_has_current_floater(document);
    FloaterRecord* target = on_floater ? document->current_floater : document;
    // Shapes and text have no planes to rebuild.
    if (target->type == kFloaterShape || target->type == kFloaterText)
        return false;
    // A document with a frame stack keeps its canvas size, though its floaters can still be
    // changed.
    if (!on_floater && document->frame_stack != nullptr)
        return false;
    CanvasAmounts a{top, left, bottom, right};
    if (!given && !canvas_size_dialog(target, &a.top, &a.left, &a.bottom, &a.right))
        return false;
    // Amounts from a script get the same limits: every plane keeps a row and
    // a column and stays within the largest side, checked before the step.
    if (!canvas_target_fits(*target, a)) {
        alert_message(kAlertCanvasOutOfRange);
        return false;
    }
    // The old area is marked for repainting while the old size is still known, since a removal can
    // leave it larger than the new one.
    if (amounts_any_negative(a))
        canvas_invalidate_target(document, target);
    // One added side is enough to make this an addition, for the label and for the record below.
    const bool adds = amounts_any_positive(a);
    if (!undo_begin(document, kCanvasSizeUndoKind, adds ? kCanvasSizeLabelAdd : kCanvasSizeLabelCut)) {
        alert_message(kAlertCanvasNoPlanes);
        return false;
    }
    bool done = false;
    if (target == document)
        done = resize_document_canvas(document, a.top, a.left, a.bottom, a.right);
    else if (target->type == kFloaterGroup)
        done = resize_group_members(target, a.top, a.left, a.bottom, a.right);
    else
        done = resize_image_layer_planes(target, a.top, a.left, a.bottom, a.right);
    if (!done) {
        // Nothing changed: the step would only take back nothing.
        UndoRecord* newest = undo_newest_record();
        // The step is freed only if it is the one opened above and holds no entries. Entries would
        // mean that planes had been exchanged, and the step would be needed to restore them.
        if (newest != nullptr && newest->kind == kCanvasSizeUndoKind &&
            (newest->layer_entries.next == nullptr || list_is_empty(&newest->layer_entries)))
            undo_record_free(document->undo_list.next);
        update_menus();
        return false;
    }
    // The canvas routine has already repainted and marked the document; floaters and groups need
    // both done here.
    if (target != document) {
        canvas_invalidate_target(document, target);
        document->changed = 1;
    }
    update_menus();
    // Mixed amounts are recorded with their signs. A pure removal is recorded as a crop with the
    // signs turned, -10 becoming 10.
    if (adds)
        record_canvas_size(a.top, a.left, a.bottom, a.right);
    else
        record_crop(int16_t(-a.top), int16_t(-a.left), int16_t(-a.bottom), int16_t(-a.right));
    return true;
}
