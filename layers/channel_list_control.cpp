// layers/channel_list_control.cpp: the Channels palette's list control: its
// measures and row geometry, the idle refresh and the list's scroll bar.
#include "layers/channel_list_control.h"

#include <algorithm>

#include "layers/channel_list.h"
#include "layers/channel_list_internal.h"
#include "palettes/quickdraw_rect_object.h"
#include "palettes/scroll_bar_object.h"
#include "palettes/thumbnail.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/front_document.h"

using namespace channel_list;

int16_t channel_list_height = 0;

namespace {

constexpr int16_t kEyeLeft = 1;
constexpr int16_t kEyeRight = 18; // the box's last column is L + 17
constexpr int16_t kThumbnailLeft = 21;
// With a row height of s + 6, this leaves 2 pixels below the thumbnail.
constexpr int16_t kThumbnailTop = 4;
constexpr int16_t kNameAfterThumbnail = 24; // L + 18 + s + 6
constexpr int16_t kNameWithoutThumbnail = 26;

int16_t row_height()
{
    return channel_row_height(get_thumb_list_settings().MaskThumbSize());
}

int16_t row_count(const DocumentRecord* document)
{
    return document != nullptr ? int16_t(list_count(&document->channels)) : int16_t(0);
}

// Every scroll change made through the bar ends here. The first row is held within 0 and the row
// count, and an unchanged value returns early, so holding an arrow at the end of the list causes
// no redraws.
void scroll_to(int32_t first)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    first = std::clamp<int32_t>(first, 0, row_count(document));
    if (first == document->channel_list_scroll)
        return;
    document->channel_list_scroll = int16_t(first);
    redraw_state_objects(kChannelListState, true);
}

int32_t first_shown_row()
{
    const DocumentRecord* document = front_document();
    return document != nullptr ? document->channel_list_scroll : 0;
}

// The page is measured anew on each call, so it follows the list's present height and row count.
void scroll_action(OktControl*, int16_t part)
{
    (void)channel_list_scroll_step(
        int16_t(list_scroll_step(part, channel_list_page(channel_list_scroll_metrics()))));
}

} // namespace

int16_t channel_visible_rows()
{
    // Counts whole rows only: a height of 100 with 24-pixel thumbnails has rows of 30 and gives 3.
    return channel_list_height > 0 ? int16_t(channel_list_height / row_height()) : int16_t(0);
}

// For a row at top 60, left 0 with 24-pixel thumbnails, the eye box spans 1 to 18, the thumbnail
// 21 to 45 across and 64 to 88 down, and the name starts at 48. Without a thumbnail the name
// starts at 26, but the thumbnail box is still filled in.
ChannelRowBoxes channel_row_boxes(const OktRect& row, int16_t thumb_size, bool with_thumbnail)
{
    ChannelRowBoxes boxes;
    boxes.eye = OktRect{row.top, int16_t(row.left + kEyeLeft), row.bottom, int16_t(row.left + kEyeRight)};
    const int16_t top = int16_t(row.top + kThumbnailTop);
    const int16_t left = int16_t(row.left + kThumbnailLeft);
    boxes.thumbnail = OktRect{top, left, int16_t(top + thumb_size), int16_t(left + thumb_size)};
    boxes.name_left =
        int16_t(row.left + (with_thumbnail ? kNameAfterThumbnail + thumb_size : kNameWithoutThumbnail));
    return boxes;
}

// Goes from the object bound to the list state to its buddy. The dynamic cast gives null for a
// buddy of another class, so callers must test the result.
CMaskThumbList* channel_list_control()
{
    auto* area = static_cast<quickdraw_rect_object*>(find_bound_object_kind20(kChannelListState));
    return area != nullptr ? dynamic_cast<CMaskThumbList*>(area->buddy) : nullptr;
}

int16_t CMaskThumbList::RowHeight()
{
    return row_height();
}

int16_t CMaskThumbList::FirstVisibleRow()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return 0;
    // Must come before the scroll is read, so that the value returned belongs to the list as
    // resynced.
    resync_channel_list();
    return document->channel_list_scroll;
}

int16_t CMaskThumbList::RowCount()
{
    return row_count(front_document());
}

bool CMaskThumbList::RowNeedsDrawing(int16_t row)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    ThumbnailCache* cache = document->thumbnail_cache;
    if (cache == nullptr || row != 0)
        return true;
    // The first row shows the composited picture, not the canvas layer's.
    return cache->NeedsDocumentThumbnail(get_thumb_list_settings().MaskThumbSize());
}

// Pulls the scroll back when fewer rows remain below it than fit. With 10 rows, a scroll of 8 and
// room for 5, only 2 would show, so the scroll becomes 5; when all the rows fit it becomes 0. An
// unchanged height returns first, so a change in the row count alone is not corrected here.
void CMaskThumbList::SetVisibleHeight(int16_t height)
{
    if (height == channel_list_height)
        return;
    channel_list_height = height;
    if (DocumentRecord* document = front_document()) {
        const int16_t visible = channel_visible_rows();
        const int16_t rows = row_count(document);
        if (rows - document->channel_list_scroll < visible)
            document->channel_list_scroll = int16_t(std::max(0, rows - visible));
    }
    // The list's Draw, which measures the height, goes on to draw the rows.
}

bool CMaskThumbList::ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !OktPtInRect(point, &rect))
        return false;
    // The point is inside the rectangle, so the offset is not negative. With a scroll of 2 and
    // 30-pixel rows, a point 65 pixels down is row 4. The empty space below the last row is caught
    // by the null node.
    const int16_t row = int16_t(document->channel_list_scroll + (point.v - rect.top) / RowHeight());
    const ChannelNode* node = get_channel_by_row(document, row);
    if (node == nullptr)
        return false;
    if (row == 0) {
        OktGetIndString(name, kChannelStrings, kCompositeRowName);
        // Lowering the count byte is enough to shorten a counted string.
        name[0] = uint8_t(std::min<int>(name[0], kRowNameChars));
    } else {
        // One more than the character limit, because the capacity includes the count byte.
        copy_counted_cut(node->name, name, kRowNameChars + 1);
    }
    return true;
}

void idle_refresh_channel_palette()
{
    refresh_thumb_list_palette(kChannelsPaletteRecord, kChannelListState);
}

ChannelListScrollMetrics channel_list_scroll_metrics()
{
    const DocumentRecord* document = front_document();
    return ChannelListScrollMetrics{int16_t(first_shown_row()), row_count(document), channel_visible_rows()};
}

// With 6 visible rows, a list of 20 pages by 5 and a list of 4 by 2. The floor of 2 also covers a
// list too small or too short to give a useful step.
int16_t channel_list_page(const ChannelListScrollMetrics& metrics)
{
    return int16_t(std::max<int32_t>(2, std::min<int32_t>(metrics.visible - 1, metrics.rows / 2)));
}

// Compares the row before and after, so a step that the limits swallow, such as -1 at the top,
// gives false. So does a call without a document.
bool channel_list_scroll_step(int16_t step)
{
    const int32_t before = first_shown_row();
    scroll_to(before + step);
    return first_shown_row() != before;
}

// The tracker is handed three functions: one for stepping, one that sets the first row and one
// that reads it back.
bool channel_list_scroll_click(palette_obj* bar, const OktEventRecord& event)
{
    return track_list_scroll_bar(bar, event, scroll_action, scroll_to, first_shown_row);
}

void channel_list_scroll_values(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value,
                                int16_t* visible)
{
    // One set of metrics fills all four values. The bar itself is not consulted: they describe the
    // front document, and are 0 for first and total without one.
    const ChannelListScrollMetrics metrics = channel_list_scroll_metrics();
    *minimum = 0;
    *total = metrics.rows;
    *value = metrics.first;
    *visible = metrics.visible;
}
