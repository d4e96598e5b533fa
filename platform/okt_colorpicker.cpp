// The colour picker: a queued answer when there is one, else the dialog.
#include "platform/okt_colorpicker.h"

#include <deque>
#include <optional>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/okt_colorpicker_model.h"
#include "platform/okt_colors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_modal_place.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_sound.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"

using namespace okt_picker;

namespace {

constexpr int16_t kPickerDialog = 1640;
// The items of the picker's 'DITL'.
enum : int16_t {
    kOKItem = 1,
    kCancelItem = 2,
    kPromptItem = 3,
    kSquareItem = 4,
    kSliderItem = 5,
    // The three channel items must stay consecutive in this order: show_numbers adds an index to
    // kRedItem, and typed subtracts kRedItem to get the channel.
    kRedItem = 6,
    kGreenItem = 7,
    kBlueItem = 8,
    kOldItem = 9,
    kNewItem = 10,
};
// The slider's colours run down the middle of its item, clear of the mark
// that reaches across the whole item.
constexpr int16_t kSliderInset = 4;
constexpr int16_t kMarkHalf = 3;

// One prepared answer. kOnScreen asks for the real dialog, even on the headless backend.
struct ColorReply {
    enum Kind : uint8_t { kConfirmed, kCancelled, kOnScreen };
    Kind kind = kCancelled;
    OktRGBColor chosen{};
};

// Shared by OktGetColor and the headless hooks. lastShown is the starting colour of the latest
// call, whatever its reply.
struct QueueState {
    std::deque<ColorReply> replies;
    OktRGBColor lastShown{};
};

QueueState& queue()
{
    static QueueState s;
    return s;
}

// How this picker is answered: from the queue, on screen, or not at all.
ColorReply next_reply()
{
    QueueState& q = queue();
    // Queued replies come first on either kind of backend. With none left, a headless run counts
    // as cancelled instead of waiting in a modal dialog for input.
    if (q.replies.empty())
        return ColorReply{OktCurrentHeadlessBackend() ? ColorReply::kCancelled : ColorReply::kOnScreen, {}};
    const ColorReply reply = q.replies.front();
    q.replies.pop_front();
    return reply;
}

// The square's colours, the same for every picker: made once.
const std::vector<uint32_t>& square_pixels()
{
    static const std::vector<uint32_t> pixels = [] {
        // Rows follow each other without padding, which draw_square relies on when it gives
        // kSquareWidth * 4 as the row length.
        std::vector<uint32_t> out(size_t(kSquareWidth) * size_t(kSquareHeight));
        for (int16_t v = 0; v < kSquareHeight; ++v)
            for (int16_t h = 0; h < kSquareWidth; ++h)
                out[size_t(v) * size_t(kSquareWidth) + size_t(h)] = pixel_of(square_color(h, v));
        return out;
    }();
    return pixels;
}

void fore(Rgb8 color)
{
    const OktRGBColor c = widen(color);
    OktRGBForeColor(&c);
}

OktRect item_rect(OktDialogRecord* dialog, int16_t item)
{
    OktRect r;
    OktGetDialogItem(dialog, item, nullptr, nullptr, &r);
    return r;
}

// A mark: a black square ring with a white one inside, centred on `at`.
void draw_mark(OktPoint at)
{
    // Bottom and right are exclusive, hence the + 1. For a mark at (10, 20) the black ring is (7,
    // 17) - (14, 24) and the white one (8, 18) - (13, 23).
    OktRect ring{int16_t(at.v - kMarkHalf), int16_t(at.h - kMarkHalf), int16_t(at.v + kMarkHalf + 1),
                 int16_t(at.h + kMarkHalf + 1)};
    fore(Rgb8{0, 0, 0});
    OktFrameRect(&ring);
    OktInsetRect(&ring, 1, 1);
    fore(Rgb8{255, 255, 255});
    OktFrameRect(&ring);
}

// The picker being shown (modal: one at a time; a nested one saves this).
class Picker;
// The filter and the item drawing are static functions that get no Picker passed in, so they find
// it here.
Picker* g_shown = nullptr;

// Runs one showing of the dialog. model_ holds the colour: the mouse changes it through filter and
// track, typing through run and typed, and each change redraws the items that depend on it. The
// dialog is borrowed; pick_on_screen makes and disposes of it.
class Picker {
  public:
    // saved_ takes the outer picker before the body replaces g_shown, so nested pickers must end
    // in reverse order.
    Picker(OktDialogRecord* dialog, const OktRGBColor& start)
        : dialog_(dialog), old_(start), model_(narrow(start)), saved_(g_shown)
    {
        g_shown = this;
    }
    ~Picker() { g_shown = saved_; }
    // A copy's destructor would set g_shown a second time.
    Picker(const Picker&) = delete;
    Picker& operator=(const Picker&) = delete;

    // Fills the items; the dialog draws them when it shows.
    void set_up(const uint8_t* prompt)
    {
        for (int16_t item : {kSquareItem, kSliderItem, kOldItem, kNewItem})
            OktSetDialogItem(dialog_, item, kOktUserItem, &Picker::draw_item, nullptr);
        OktHandle text = nullptr;
        OktGetDialogItem(dialog_, kPromptItem, nullptr, &text, nullptr);
        static const uint8_t kEmpty[1] = {0};
        OktSetDialogItemText(text, prompt ? prompt : kEmpty);
        // Selecting in the red field first makes it the active one, so show_numbers then selects
        // the number it puts there.
        OktSelectDialogItemText(dialog_, kRedItem, 0, kOktTEMaxText);
        show_numbers();
    }

    // Runs until OK or Cancel: true for OK.
    bool run()
    {
        for (;;) {
            int16_t item = 0;
            OktModalDialog(&Picker::filter, &item);
            switch (item) {
            case kOKItem:
                return true;
            case kCancelItem:
                return false;
            case kRedItem:
            case kGreenItem:
            case kBlueItem:
                typed(item);
                break;
            // The filter has already applied a press in the square or on the slider, and a refused
            // key arrives as item 0; neither needs more work.
            default:
                break;
            }
        }
    }

    // Comes from the model's 8-bit channels even when nothing was changed; the starting colour as
    // passed in survives only in old_.
    OktRGBColor chosen() const { return widen(model_.rgb()); }

  private:
    // A user item's drawing, with the dialog as the port.
    static void draw_item(OktDialogRecord* dialog, int16_t item)
    {
        if (g_shown && g_shown->dialog_ == dialog)
            g_shown->draw(item);
    }

    // The dialog must already be the current port; redraw sees to that for calls from outside the
    // dialog's own drawing. The clip is put back and the foreground left black for whatever is
    // drawn in the port next.
    void draw(int16_t item)
    {
        const OktRect r = item_rect(dialog_, item);
        OktRegion savedClip;
        OktGetClip(&savedClip);
        // Without the clip, a mark centred on the square's edge would spill 3 pixels outside the
        // item.
        OktClipRect(&r);
        switch (item) {
        case kSquareItem:
            draw_square(r);
            break;
        case kSliderItem:
            draw_slider(r);
            break;
        case kOldItem:
            OktRGBForeColor(&old_);
            draw_swatch(r);
            break;
        case kNewItem:
            fore(model_.rgb());
            draw_swatch(r);
            break;
        default:
            break;
        }
        OktSetClip(&savedClip);
        OktRGBColor black{};
        OktRGBForeColor(&black);
    }

    void draw_square(const OktRect& r) const
    {
        OktPixMap source;
        source.baseAddr = const_cast<uint32_t*>(square_pixels().data());
        // The flag tells a pixel map from a one-bit bitmap; each pixel takes 4 bytes.
        source.rowBytes = int16_t(kOktPixMapFlag | (kSquareWidth * 4));
        source.bounds = OktRect{0, 0, kSquareHeight, kSquareWidth};
        const OktRect target{r.top, r.left, int16_t(r.top + kSquareHeight), int16_t(r.left + kSquareWidth)};
        OktCopyBits(&source, OktGetPortPixMap(dialog_), &source.bounds, &target, kOktSrcCopy, nullptr);
        const OktPoint mark = square_mark(model_.hsv());
        draw_mark(OktPoint{int16_t(r.top + mark.v), int16_t(r.left + mark.h)});
    }

    void draw_slider(const OktRect& r) const
    {
        // The old mark also covers the inset strips at both sides, which the colour rows below do
        // not repaint.
        OktEraseRect(&r);
        for (int16_t v = 0; v < kSliderHeight; ++v) {
            fore(slider_color(model_.hsv(), v));
            const OktRect row{int16_t(r.top + v), int16_t(r.left + kSliderInset), int16_t(r.top + v + 1),
                              int16_t(r.right - kSliderInset)};
            OktPaintRect(&row);
        }
        const int16_t v = int16_t(r.top + slider_mark(model_.hsv()));
        // Three pixels high around v: at v = 50 the frame takes rows 49 and 51, and row 50 still
        // shows the chosen slider colour between its ends.
        const OktRect mark{int16_t(v - 1), r.left, int16_t(v + 2), r.right};
        fore(Rgb8{0, 0, 0});
        OktFrameRect(&mark);
    }

    // The caller sets the foreground to the swatch's colour first; the black frame then goes over
    // its edge.
    static void draw_swatch(const OktRect& r)
    {
        OktPaintRect(&r);
        fore(Rgb8{0, 0, 0});
        OktFrameRect(&r);
    }

    void redraw(int16_t item)
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(dialog_);
        draw(item);
        OktSetPort(saved);
    }

    // After the square or the slider changed the colour.
    void picked()
    {
        // The old colour's swatch is left out, as old_ keeps its value for the picker's whole
        // life.
        for (int16_t item : {kSquareItem, kSliderItem, kNewItem})
            redraw(item);
        show_numbers();
    }

    void show_numbers()
    {
        const Rgb8 c = model_.rgb();
        const uint8_t channels[3] = {c.red, c.green, c.blue};
        for (int16_t i = 0; i < 3; ++i) {
            OktHandle text = nullptr;
            OktGetDialogItem(dialog_, int16_t(kRedItem + i), nullptr, &text, nullptr);
            uint8_t digits[4];
            channel_text(channels[i], digits);
            OktSetDialogItemText(text, digits);
        }
        // The field being typed into shows its new number selected, ready to
        // be typed over, rather than a caret after it.
        const int16_t active = int16_t(dialog_->editField + 1);
        // editField counts from 0 and items from 1: an editField of 5 means item 6, the red field.
        if (active >= kRedItem && active <= kBlueItem)
            OktSelectDialogItemText(dialog_, active, 0, kOktTEMaxText);
    }

    // A key went into a channel field: its number, when it reads as one,
    // becomes the channel.
    void typed(int16_t item)
    {
        OktHandle text = nullptr;
        OktGetDialogItem(dialog_, item, nullptr, &text, nullptr);
        uint8_t digits[256];
        OktGetDialogItemText(text, digits);
        const std::optional<uint8_t> value = parse_channel(digits);
        // Text that does not parse leaves the model at its last value and stays in the field, so
        // typing can go on.
        if (!value)
            return;
        // The green item gives 7 - 6 = 1, so Channel's values must run red, green, blue from 0.
        model_.set_channel(ColorModel::Channel(item - kRedItem), *value);
        // show_numbers is not called here: it would select the whole field after each key, and
        // typing 1 then 2 would leave 2 instead of 12.
        for (int16_t changed : {kSquareItem, kSliderItem, kNewItem})
            redraw(changed);
    }

    // Follows the mouse from a press in the square or on the slider until
    // the button goes up.
    void track(int16_t item)
    {
        const OktRect r = item_rect(dialog_, item);
        // The body runs before the button is tested, so even a very short click picks a colour.
        // Positions are relative to the item and are passed on unclamped, negative ones included,
        // when the mouse is dragged past its edge.
        do {
            OktPoint local;
            OktGetMouse(&local);
            if (item == kSquareItem)
                model_.pick_square(OktPoint{int16_t(local.v - r.top), int16_t(local.h - r.left)});
            else
                model_.pick_slider(int16_t(local.v - r.top));
            picked();
        } while (OktStillDown());
    }

    // Keys a channel field takes: digits, and the keys that edit or move.
    static bool field_key(uint8_t ch)
    {
        // 8 and 127 are backspace and delete, 9 tab, 13 return and 27 escape. The filter refuses
        // whatever is not listed, so keys meant for the dialog itself must be here too.
        return (ch >= '0' && ch <= '9') || ch == 8 || ch == 127 || (ch >= 28 && ch <= 31) || ch == 9 ||
               ch == 13 || ch == 3 || ch == 27;
    }

    // True ends the current OktModalDialog call with *item as its result; false leaves the event
    // to the dialog.
    static bool filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
    {
        Picker* p = g_shown;
        if (!p || dialog != p->dialog_)
            return false;
        if (event->what == kOktMouseDown) {
            // The event's position is global, while item rectangles are in the dialog's own
            // coordinates.
            const OktPoint local = OktGlobalToLocalIn(dialog, event->where);
            for (int16_t tracked : {kSquareItem, kSliderItem}) {
                const OktRect r = item_rect(dialog, tracked);
                if (OktPtInRect(local, &r)) {
                    p->track(tracked);
                    *item = tracked;
                    return true;
                }
            }
            return false;
        }
        // Command combinations pass whatever their character, which is the low byte of the
        // message.
        if ((event->what == kOktKeyDown || event->what == kOktAutoKey) && !(event->modifiers & kOktCmdKey) &&
            !field_key(uint8_t(event->message & 0xFF))) {
            OktSysBeep(1);
            *item = 0;
            return true;
        }
        return false;
    }

    OktDialogRecord* dialog_;
    OktRGBColor old_;
    ColorModel model_;
    Picker* saved_;
};

// False both for Cancel and when the dialog cannot be made; *out is written only after OK.
bool pick_on_screen(OktPoint where, const uint8_t* prompt, const OktRGBColor& in, OktRGBColor* out)
{
    OktDialogRecord* dialog = OktGetNewDialog(kPickerDialog, nullptr, kOktDialogInFront);
    if (!dialog)
        return false;
    bool confirmed = false;
    {
        // The inner block ends the picker, and so its hold on g_shown, before the dialog it points
        // to is disposed of.
        Picker picker(dialog, in);
        picker.set_up(prompt);
        // Items are filled and g_shown is set before the window shows, so its first drawing
        // already has the colours.
        OktPlaceModalWindow(dialog, where);
        OktShowWindow(dialog);
        confirmed = picker.run();
        if (confirmed)
            *out = picker.chosen();
    }
    OktDisposeDialog(dialog);
    return confirmed;
}

} // namespace

// `in` must not be null. It may be the same object as `out`, since *in is copied before *out is
// written.
bool OktGetColor(OktPoint where, const uint8_t* prompt, const OktRGBColor* in, OktRGBColor* out)
{
    queue().lastShown = *in;
    const ColorReply reply = next_reply();
    switch (reply.kind) {
    case ColorReply::kConfirmed:
        *out = reply.chosen;
        return true;
    case ColorReply::kCancelled:
        return false;
    case ColorReply::kOnScreen:
        return pick_on_screen(where, prompt, *in, out);
    }
    return false;
}

// Replies are used first in, first out, one for each OktGetColor call; `chosen` has no effect on a
// cancelled one.
void OktHeadlessQueueColorReply(bool confirmed, OktRGBColor chosen)
{
    queue().replies.push_back(
        ColorReply{confirmed ? ColorReply::kConfirmed : ColorReply::kCancelled, chosen});
}

void OktHeadlessQueueColorOnScreen()
{
    queue().replies.push_back(ColorReply{ColorReply::kOnScreen, {}});
}

// All zero until the first OktGetColor call, and again after a reset.
OktRGBColor OktHeadlessLastColorShown()
{
    return queue().lastShown;
}

void OktHeadlessResetColorReplies()
{
    queue().replies.clear();
    queue().lastShown = {};
}
