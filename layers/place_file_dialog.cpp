// The Place dialog (65): the scale of the picture to be placed, and the
// placement point, taken from OK (the window's centre, or where the frame was
// last shown) or from a click into the document while the dialog is open.
#include <algorithm>
#include <cstring>

#include "layers/floater_transform.h"
#include "layers/place_file.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/modal_page_events.h"
#include "toolkit/number_text.h"
#include "toolkit/system_services.h"

namespace {

// Labels whose click selects an edit item's text.
constexpr int16_t kPlaceHScaleLabels[] = {3, 5};
constexpr int16_t kPlaceVScaleLabels[] = {6, 8};

// The dialog's place lasts for the run: the first opening takes the default one.
bool g_place_first_opening = true;
OktPoint g_place_saved_position{};

void place_group_item_proc(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

bool place_label_of(const int16_t (&labels)[2], int16_t item)
{
    return std::find(std::begin(labels), std::end(labels), item) != std::end(labels);
}

struct PlaceDialog {
    OktDialogRecord* dialog = nullptr;
    DocumentRecord* document = nullptr; // the front document, placed into
    DocumentRecord* picture = nullptr;
    int32_t sx = 0x10000, sy = 0x10000;
    OktRect frame{};
    bool constrain = true, retain = false, pyramid = false;
    bool frame_shown = false;
    OktPoint frame_at{};

    OktHandle text(int16_t item) const { return dialog_item_handle(dialog, item); }

    // The scaled picture in window pixels, centred on (0, 0).
    void compute_frame()
    {
        auto scaled = [](int16_t size, int32_t scale) {
            const int64_t fixed = ((int64_t(size) << 16) * scale + 0x8000) >> 16;
            return int16_t(std::clamp<int64_t>((fixed + 0x8000) >> 16, 0, 0x7FFF));
        };
        int16_t w = scaled(picture->width, sx);
        int16_t h = scaled(picture->height, sy);
        picture_zoom_point(*document, &w, &h);
        frame = OktRect{int16_t(-h / 2), int16_t(-w / 2), int16_t(-h / 2 + h), int16_t(-w / 2 + w)};
    }

    void show_check(int16_t item, bool on) const
    {
        if (OktControl* box = dialog_item_control(dialog, item))
            OktSetControlValue(box, on ? 1 : 0);
    }

    // XOR: drawing the frame a second time at the same point erases it.
    void xor_frame(OktPoint at) const
    {
        OktSetPort(document->window);
        OktRect r{int16_t(frame.top + at.v), int16_t(frame.left + at.h), int16_t(frame.bottom + at.v),
                  int16_t(frame.right + at.h)};
        OktPenMode(kOktPatXor);
        OktFrameRect(&r);
        OktPenMode(kOktPatCopy);
    }
    void erase_frame()
    {
        if (frame_shown)
            xor_frame(frame_at);
        frame_shown = false;
    }
    void show_frame(OktPoint at)
    {
        if (frame_shown && at.h == frame_at.h && at.v == frame_at.v)
            return;
        erase_frame();
        xor_frame(at);
        frame_shown = true;
        frame_at = at;
    }

    // The window point under a global point inside the document's content.
    bool point_in_document(OktPoint global, OktPoint* local) const
    {
        OktWindowRecord* window = nullptr;
        if (document->window == nullptr || OktFindWindow(global, &window) != kOktInContent ||
            window != document->window)
            return false;
        *local = OktGlobalToLocalIn(document->window, global);
        return true;
    }

    // A scale edit was typed into: a percentage in range becomes the scale
    // (the other following with constrain on); a bad one keeps the old value.
    void scale_edited(int16_t item)
    {
        double percent = 0.0;
        if (!dialog_item_get_real_in_range(text(item), &percent, kPlaceMinPercent, kPlaceMaxPercent))
            return;
        // The frame shown goes at its old size before the size changes.
        erase_frame();
        const int32_t scale = int32_t(percent * 0.01 * 65536.0 + 0.5);
        const bool horizontal = item == kPlaceItemHScale;
        (horizontal ? sx : sy) = scale;
        if (constrain) {
            (horizontal ? sy : sx) = scale;
            set_item_text_fixed1(text(horizontal ? kPlaceItemVScale : kPlaceItemHScale), percent);
        }
        compute_frame();
    }

    void open_items()
    {
        OktSetDialogItem(dialog, kPlaceItemGroup, kOktUserItem | kOktItemDisable, &place_group_item_proc,
                         nullptr);
        OktHideDialogItem(dialog, kPlaceItemHidden);
        show_check(kPlaceItemConstrain, true);
        show_check(kPlaceItemRetainMask, false);
        show_check(kPlaceItemPyramid, false);
        set_item_text_fixed1(text(kPlaceItemHScale), sx / 65536.0 * 100.0);
        set_item_text_fixed1(text(kPlaceItemVScale), sy / 65536.0 * 100.0);
    }

    OktPoint window_centre() const
    {
        const OktRect& r = document->window_rect;
        return OktPoint{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    }
};

enum class PlaceEnd { Going, Placed, Cancelled };

// One event of the loop; *point is the placement point when it ends placed.
PlaceEnd place_dialog_event(PlaceDialog& d, OktEventRecord& event, OktPoint* point)
{
    OktPoint local{};
    if (event.what == kOktMouseDown && d.point_in_document(event.where, &local)) {
        d.erase_frame();
        *point = local;
        return PlaceEnd::Placed;
    }
    if (!is_modal_page_event(event)) {
        // A repaint would leave half a frame that the next XOR then puts
        // back: it goes first and is drawn again afterwards.
        if (event.what == kOktUpdateEvt)
            d.erase_frame();
        return modal_event_dispatch(&event, d.dialog, nullptr, nullptr) ? PlaceEnd::Going
                                                                        : PlaceEnd::Cancelled;
    }
    const int16_t item = modal_dialog_item_hit(d.dialog, &event);
    switch (item) {
    case kItemOk: {
        OktPoint top_left{0, 0};
        OktSetPort(OktGetDialogPort(d.dialog));
        OktLocalToGlobal(&top_left);
        g_place_saved_position = top_left;
        g_place_first_opening = false;
        *point = d.frame_shown ? d.frame_at : d.window_centre();
        d.erase_frame();
        return PlaceEnd::Placed;
    }
    case kItemCancel:
        return PlaceEnd::Cancelled;
    case kPlaceItemHScale:
    case kPlaceItemVScale:
        d.scale_edited(item);
        return PlaceEnd::Going;
    case kPlaceItemConstrain:
        d.constrain = !d.constrain;
        d.show_check(item, d.constrain);
        return PlaceEnd::Going;
    case kPlaceItemRetainMask:
        d.retain = !d.retain;
        d.show_check(item, d.retain);
        return PlaceEnd::Going;
    case kPlaceItemPyramid:
        d.pyramid = !d.pyramid;
        d.show_check(item, d.pyramid);
        return PlaceEnd::Going;
    default:
        break;
    }
    if (place_label_of(kPlaceHScaleLabels, item))
        OktSelectDialogItemText(d.dialog, kPlaceItemHScale, 0, 32767);
    else if (place_label_of(kPlaceVScaleLabels, item))
        OktSelectDialogItemText(d.dialog, kPlaceItemVScale, 0, 32767);
    return PlaceEnd::Going;
}

// The frame follows the mouse over the document, and is taken away elsewhere.
void place_dialog_idle(PlaceDialog& d)
{
    OktSetPort(nullptr);
    OktPoint global{};
    OktGetMouse(&global);
    OktPoint local{};
    if (d.point_in_document(global, &local)) {
        d.show_frame(local);
        OktInitCursor();
    } else {
        d.erase_frame();
    }
}

PlaceEnd run_place_dialog(PlaceDialog& d, OktPoint* point)
{
    uint32_t last_update = 0; // the window of the update event just handled
    for (;;) {
        // Every turn of the loop, not only null events: mouse moves arrive
        // as events of their own.
        place_dialog_idle(d);
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            last_update = 0;
            if (!OktWaitForInput(1))
                return PlaceEnd::Cancelled;
            continue;
        }
        const PlaceEnd end = place_dialog_event(d, event, point);
        if (end != PlaceEnd::Going)
            return end;
        // An update that comes straight back was left for later (a document
        // window's, while the dialog tracks): the loop waits for input
        // instead of spinning on it.
        const bool again = event.what == kOktUpdateEvt && event.message == last_update;
        last_update = event.what == kOktUpdateEvt ? event.message : 0;
        if (again && !OktWaitForInput(1))
            return PlaceEnd::Cancelled;
    }
}

} // namespace

bool place_file_command(DocumentRecord* picture, const uint8_t* path)
{
    DocumentRecord* document = front_document();
    if (picture == nullptr)
        return false;
    if (document == nullptr || document == picture || picture->width <= 0 || picture->height <= 0) {
        if (document != picture)
            picture_release(picture);
        return false;
    }
    PlaceDialog d;
    d.document = document;
    d.picture = picture;
    const OktRect& content = document->window_rect;
    const OktPoint top_left = picture_window_to_picture_point(*document, OktPoint{content.top, content.left});
    const OktPoint bottom_right =
        picture_window_to_picture_point(*document, OktPoint{content.bottom, content.right});
    d.sx = d.sy = place_initial_scale(bottom_right.h - top_left.h, bottom_right.v - top_left.v,
                                      picture->width, picture->height);
    d.compute_frame();

    OktInitCursor();
    uint8_t name[256];
    file_name_to_display(picture->file_name, name);
    OktParamText(name, nullptr, nullptr, nullptr);
    d.dialog = open_dialog(kPlaceDialog, nullptr, kOktDialogInFront);
    if (d.dialog == nullptr) {
        picture_release(picture);
        return false;
    }
    if (!g_place_first_opening)
        OktMoveWindow(d.dialog, g_place_saved_position.h, g_place_saved_position.v, true);
    d.open_items();
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    disable_menus_for_modal(true);
    OktSelectDialogItemText(d.dialog, kPlaceItemHScale, 0, 32767);
    OktPoint point{};
    const PlaceEnd end = run_place_dialog(d, &point);
    d.erase_frame();
    OktDisposeDialog(d.dialog);
    disable_menus_for_modal(false);
    if (end != PlaceEnd::Placed) {
        picture_release(picture);
        return false;
    }
    FloaterTransform transform{};
    make_place_transform(&transform, point, d.sx, d.sy, d.frame);
    return place_picture_into_document(transform, picture, d.retain, d.pyramid, path);
}
