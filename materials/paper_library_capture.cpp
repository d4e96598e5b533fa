// materials/paper_library_capture.cpp: "Capture Texture", a seamless paper
// made from a rectangle of the canvas, and its dialog.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "layers/operation_scope.h"
#include "materials/paper_grain.h"
#include "materials/paper_library.h"
#include "materials/paper_library_internal.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kCaptureOk = 1;
constexpr int16_t kCaptureCancel = 2;
constexpr int16_t kCaptureNameItem = 3;
constexpr int16_t kCaptureBlendItem = 4;
constexpr int16_t kMessagesList = 1;
constexpr int16_t kLabelsList = 2;
constexpr int16_t kDefaultPaperNameString = 6;
constexpr int16_t kBlendLabelString = 66;
// The angle unit of capture_blend_weight: pi/2 x 65536 is 102943.7, rounded up to 102944.
constexpr int32_t kQuarterTurn = 102944; // 90 degrees in 16.16 radians
constexpr int64_t kCaptureReserve = 128022;
constexpr int64_t kCacheSlack = 64000;
constexpr int16_t kMaxPaperName = 31;

// Kept between captures and changed through capture_blend_width. It holds the width accepted in
// the dialog, not the one make_captured_paper may limit for a small rectangle.
int16_t g_capture_blend = kDefaultCaptureBlend;

// The item draw procedure and the hit handler get no context argument, so the running dialog's
// slider is reached through this shared state. The pointer is null whenever no slider exists.
struct CaptureDialogState {
    DialogSlider* blend = nullptr;
};
CaptureDialogState g_capture_dialog;

void capture_draw_slider(OktDialogRecord*, int16_t)
{
    // The dialog item is given this procedure before slider_new has returned, so a draw can come
    // while there is no slider yet.
    if (g_capture_dialog.blend != nullptr)
        slider_draw(g_capture_dialog.blend, nullptr, g_capture_dialog.blend->position);
}

// The weights add up to 100, so white stays 255; the 50 rounds to nearest. Pure red gives (30 x
// 255 + 50) / 100 = 77, pure green 150.
uint8_t grey_of(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return uint8_t((59 * green + 30 * red + 11 * blue + 50) / 100);
}

} // namespace

bool paper_library_volume_writable()
{
    const int16_t volume = paper_library_volume();
    return volume_free_bytes(volume) > 0 && !volume_is_locked(volume);
}

int16_t& capture_blend_width()
{
    return g_capture_blend;
}

// Falls from 1.0 at k = 0 towards 0 as k nears b, without reaching it. With b = 4 the steps are
// about 1.0, 0.854, 0.5 and 0.146.
int32_t capture_blend_weight(int k, int b)
{
    if (k == 0 || b <= 0)
        return 0x10000;
    const OktFixed angle = OktFixed(int64_t(k) * kQuarterTurn / b);
    // The cosine comes with 30 fraction bits; dropping 14 leaves the 16.16 form that OktFixMul
    // expects.
    const OktFixed cosine = OktFixed(OktFracCos(angle) >> 14);
    return OktFixMul(cosine, cosine);
}

// Folds the last b columns into the first b, then the last b rows into the first b. Column 0
// becomes a copy of column width - b, the very one that followed the last column the paper keeps,
// so the copies join without an edge. b must be at most half of each side, or a pass would read
// pixels it has already changed.
void blend_captured_grey(std::vector<int32_t>& grey, int width, int height, int b)
{
    if (b <= 0)
        return;
    std::vector<int32_t> weights(static_cast<size_t>(b));
    for (int k = 0; k < b; ++k)
        weights[size_t(k)] = capture_blend_weight(k, b);
    for (int row = 0; row < height; ++row) {
        int32_t* p = grey.data() + size_t(row) * size_t(width);
        // With 100 at the left, 200 at the right and a weight of 0.5, the pixel becomes 100 + 50 =
        // 150. The 0x8000 rounds the 16.16 product.
        for (int k = 0; k < b; ++k)
            p[k] += int32_t((int64_t(p[width - b + k] - p[k]) * weights[size_t(k)] + 0x8000) >> 16);
    }
    // Runs on the result of the rows pass, so the bottom strip is already blended sideways and the
    // corner mixes all four corners of the rectangle.
    for (int k = 0; k < b; ++k) {
        int32_t* top = grey.data() + size_t(k) * size_t(width);
        const int32_t* bottom = grey.data() + size_t(height - b + k) * size_t(width);
        for (int column = 0; column < width; ++column)
            top[column] +=
                int32_t((int64_t(bottom[column] - top[column]) * weights[size_t(k)] + 0x8000) >> 16);
    }
}

OktHandle make_captured_paper(DocumentRecord* document, const OktRect& rect, int16_t blend)
{
    if (document == nullptr)
        return nullptr;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return nullptr;
    // A 20 x 50 rectangle with blend 16 gets b = 10. The limit keeps the strips apart and leaves
    // at least one pixel of paper each way.
    const int b = std::clamp<int>(blend, 0, std::min(width / 2, height / 2));
    // This is a shortfall: zero or less means free memory already covers the estimate.
    const int64_t need = int64_t(height + 4) * width + 4 * int64_t(b) + int64_t(width - b) * (height - b) +
                         kCaptureReserve - OktFreeMem();
    if (need > 0) {
        // The tile cache may fall up to kCacheSlack short of the need: for 100000 bytes, 36000
        // spare are enough to go on.
        if (int64_t(tile_cache_spare_bytes()) < need - kCacheSlack)
            return nullptr;
        (void)tile_cache_release(int32_t(std::min<int64_t>(need, INT32_MAX)));
    }
    std::vector<int32_t> grey;
    std::vector<uint32_t> row;
    try {
        grey.resize(size_t(width) * size_t(height));
        row.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        if (!tile_grid_get_row(&document->color_plane, int16_t(rect.top + y), rect.left, int16_t(width),
                               row.data()))
            return nullptr;
        for (int x = 0; x < width; ++x)
            grey[size_t(y) * size_t(width) + size_t(x)] = grey_of(row[size_t(x)]);
    }
    blend_captured_grey(grey, width, height, b);
    // The right and bottom strips now live in the left and top ones and are dropped: 100 x 80 with
    // b = 16 gives an 84 x 64 paper.
    const int paper_width = width - b, paper_rows = height - b;
    const int64_t size = int64_t(kPaperHeaderSize) + int64_t(paper_width) * paper_rows;
    OktHandle paper = OktNewHandle(int32_t(size));
    if (paper == nullptr || *paper == nullptr)
        return nullptr;
    auto* bytes = reinterpret_cast<uint8_t*>(*paper);
    PaperHeader header;
    header.width = uint16_t(paper_width);
    header.rows = uint16_t(paper_rows);
    write_paper_header(header, bytes, true);
    // The source still has rows of the full width while the paper's rows are packed at
    // paper_width, hence the two different strides.
    for (int y = 0; y < paper_rows; ++y)
        for (int x = 0; x < paper_width; ++x)
            bytes[kPaperHeaderSize + size_t(y) * size_t(paper_width) + size_t(x)] =
                uint8_t(std::clamp(grey[size_t(y) * size_t(width) + size_t(x)], 0, 255));
    return paper;
}

// Runs the modal loop on a dialog the caller has built and will dispose of; its OK and Cancel must
// be items 1 and 2. `name` is written only on OK and needs room for 32 bytes. Other positive items
// go to `item_hit`, which must not be null.
bool run_paper_name_dialog(OktDialogRecord* dialog, OktHandle name_field, uint8_t* name,
                           void (*item_hit)(int16_t))
{
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kCaptureOk) {
            uint8_t typed[256] = {};
            OktGetDialogItemText(name_field, typed);
            // A name that is too long keeps the dialog open with the typed text, so it can be
            // shortened. An empty name is accepted.
            if (typed[0] > kMaxPaperName) {
                (void)alert_message(kPaperAlertNameTooLong);
                continue;
            }
            pstr_copy(name, typed);
            accepted = true;
            break;
        }
        if (item == kCaptureCancel || item <= 0)
            break;
        item_hit(item);
    }
    disable_menus_for_modal(false);
    return accepted;
}

namespace {

void capture_item_hit(int16_t item)
{
    // The slider is not null here, because the loop runs only after slider_new has succeeded.
    if (item == kCaptureBlendItem)
        slider_track_item_press(g_capture_dialog.blend);
}

} // namespace

bool capture_texture_dialog(uint8_t* name, int16_t* blend)
{
    OktDialogRecord* dialog = open_dialog(kCaptureTextureDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // The slider works on this local 16.16 value, so it must be disposed of before the function
    // returns. `*blend` changes only on OK.
    OktFixed value = OktFixed(int32_t(*blend) << 16);
    OktRect box{};
    OktHandle field = nullptr;
    OktGetDialogItem(dialog, kCaptureNameItem, nullptr, &field, &box);
    OktSetDialogItemText(field, name);
    OktSelectDialogItemText(dialog, kCaptureNameItem, 0, 32767);
    OktGetDialogItem(dialog, kCaptureBlendItem, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, kCaptureBlendItem, kOktUserItem, &capture_draw_slider, &box);
    uint8_t label[256] = {};
    OktGetIndString(label, kLabelsList, kBlendLabelString);
    char label_text[256] = {};
    pstr_to_cstr(label, label_text);
    g_capture_dialog.blend =
        slider_new(box, 0, 100 << 16, &value, dialog, nullptr, label_text, format_real2_value, 0x10000, true);
    bool accepted = false;
    if (g_capture_dialog.blend == nullptr) {
        (void)alert_message(kPaperAlertNoMemory);
    } else if (run_paper_name_dialog(dialog, field, name, capture_item_hit)) {
        *blend = int16_t((value + 0x8000) >> 16);
        accepted = true;
    }
    // The slider goes and its pointer is cleared before the dialog is disposed of, so a late draw
    // of the item finds null and not a dead slider.
    slider_dispose(g_capture_dialog.blend);
    g_capture_dialog = CaptureDialogState{};
    OktDisposeDialog(dialog);
    update_menus();
    return accepted;
}

// Area, volume, dialog, paper, store, selector: each step returns early on failure, and nothing is
// stored before store_new_paper.
void capture_texture()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    uint8_t rect_only = 0, on_floater = 0, on_mask = 0, whole_layer = 0;
    if (!compute_operation_area(document, &rect_only, &on_floater, &on_mask, &whole_layer, 1) ||
        on_floater != 0)
        return;
    // Valid only after compute_operation_area has succeeded. The checks below measure it from the
    // canvas's own corner at 0, 0, so only the size of `bounds` counts.
    const OktRect rect = document->operation_rect;
    if (rect.bottom <= rect.top || rect.right <= rect.left || rect.top < 0 || rect.left < 0 ||
        rect.bottom > document->bounds.bottom - document->bounds.top ||
        rect.right > document->bounds.right - document->bounds.left)
        return;
    // Asked before the dialog, so that nobody types a name for a paper that has nowhere to go.
    if (!paper_library_volume_writable()) {
        (void)alert_message(kPaperAlertLibraryVolumeFull);
        return;
    }
    uint8_t name[256] = {};
    OktGetIndString(name, kMessagesList, kDefaultPaperNameString);
    int16_t blend = capture_blend_width();
    if (!capture_texture_dialog(name, &blend))
        return;
    // Remembered even when making or storing the paper then fails.
    capture_blend_width() = blend;
    OktHandle paper = make_captured_paper(document, rect, blend);
    if (paper == nullptr) {
        (void)alert_message(kPaperAlertNoMemory);
        return;
    }
    // store_new_paper takes over the handle, so it is not disposed of here. The cells must be
    // rebuilt first, since the new name can be selected only once it has a cell.
    if (store_new_paper(paper, name)) {
        refresh_paper_selector();
        show_paper_in_selector(name);
    }
}
