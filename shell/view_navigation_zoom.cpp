// shell/view_navigation_zoom.cpp: the zoom slider's logarithmic value, the
// typed zoom percentage and the zoom presets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_text.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/navigation_services.h"
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"
#include "shell/view_scale.h"
#include "shell/window_title.h"

// Converts between a document's zoom and the ways the chrome shows or takes it. The slider value
// is the base-10 logarithm of the zoom in 16.16 fixed point, so 0 is 100 % and 19728 is about 200
// %. The typed percentage becomes such a value and goes through apply_zoom_slider, while presets
// skip the logarithm and hand a plain 16.16 factor to set_view_scale. The edit record exists from
// open_zoom_field to dispose_zoom_field, and document->zoom_field being null means the field is
// closed. The preset index here counts from 0, and 11 stands for 100 %.
int16_t zoom_preset_index = 11;

namespace {

// The chrome's text: font 4 at size 9.
constexpr int16_t kNavChromeFont = 4;
constexpr int16_t kNavChromeFontSize = 9;

// Presets from -11 to 9: the divisors below 1.0 and the factors above it.
constexpr int16_t kNavPresetDivisors[11] = {2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 24};
constexpr int16_t kNavPresetFactors[10] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16};

// The window's port with the chrome's font, for the scope's life.
class ChromePortScope {
  public:
    // The member port_ is built before the body runs, so the font and size are set with this
    // window's port already in place.
    explicit ChromePortScope(OktWindowRecord* window) : port_(window)
    {
        OktTextFont(kNavChromeFont);
        OktTextSize(kNavChromeFontSize);
    }

  private:
    ViewPortScope port_;
};

// The frame is drawn one pixel outside the rectangle, so it does not cover the text area: rows 10
// to 21 are erased and the frame spans 9 to 22.
void nav_erase_field_box(const OktRect& rect)
{
    OktRect box = rect;
    OktEraseRect(&box);
    OktInsetRect(&box, -1, -1);
    OktFrameRect(&box);
}

// The field's rectangle in the document's window: a normal document's sits
// in the chrome's zoom area, a brush-creator canvas's at its bottom right.
OktRect nav_zoom_field_rect(const DocumentRecord& document)
{
    // Computed from the current port size at every call. In a canvas window 300 high and 400 wide
    // the field is top 278, left 219, bottom 289, right 391.
    const OktRect port = document.window->portRect;
    if (document.brush_creator_canvas != 0)
        return {int16_t(port.bottom - 22), int16_t(port.right - 181), int16_t(port.bottom - 11),
                int16_t(port.right - 9)};
    return document_chrome_layout(document, port).zoom_field;
}

// The typed percentage as a counted text (at most 255 characters).
void nav_field_text(const OktEditRecord* edit, uint8_t* text)
{
    // The length goes into a single count byte, and the caller's buffer holds 256 bytes, so longer
    // text is cut at 255.
    const int16_t length = std::min<int16_t>(edit->teLength, 255);
    text[0] = uint8_t(length);
    if (length > 0 && edit->hText != nullptr)
        std::memcpy(text + 1, *edit->hText, size_t(length));
}

} // namespace

void apply_zoom_slider()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Undoes the logarithm: 19728 / 65536 is about 0.301, and 10 to that power is about 2.0, which
    // goes on as roughly 0x20000.
    const double zoom = std::pow(10.0, document->zoom_slider_value / 65536.0);
    set_view_scale(int32_t(std::lround(zoom * 65536.0)), nullptr);
    draw_document_view(document);
    update_document_window_title(document->window, document);
}

// Writes a counted text, rounded to a whole percent. The sign is appended by raising the count
// byte, which the test keeps from wrapping past 255.
void zoom_percent_text(OktFixed value, uint8_t* text, bool with_unit)
{
    const double percent = std::pow(10.0, value / 65536.0) * 100.0;
    OktNumToString(int32_t(std::lround(percent)), text);
    if (with_unit && text[0] < 255)
        text[++text[0]] = '%';
}

// Returns the field's width, or 0 with an emptied rectangle when there is no front document or
// window.
int16_t zoom_field_rect(OktRect* rect)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr) {
        *rect = {};
        return 0;
    }
    *rect = nav_zoom_field_rect(*document);
    return int16_t(rect->right - rect->left);
}

void draw_zoom_field(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr)
        return;
    const OktRect rect = nav_zoom_field_rect(*document);
    ChromePortScope scope(document->window);
    nav_erase_field_box(rect);
    // An open field draws its own edit text, which may differ from the document's zoom until
    // zoom_field_changed takes it over.
    if (document->zoom_field != nullptr) {
        OktTEUpdate(&rect, document->zoom_field->edit);
        return;
    }
    // Closed, the field shows the zoom as the open field would hold it.
    uint8_t text[256];
    zoom_percent_text(document->zoom_slider_value, text, true);
    OktFontInfo font;
    OktGetFontInfo(&font);
    OktMoveTo(rect.left, int16_t(rect.top + font.ascent));
    OktDrawString(text);
}

void open_zoom_field(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr || document->zoom_field != nullptr)
        return;
    auto* field = new (std::nothrow) ZoomField;
    if (field == nullptr)
        return;
    field->rect = nav_zoom_field_rect(*document);
    // Entered before the edit record is created, so the record and the first drawing both happen
    // with the chrome's port and font set.
    ChromePortScope scope(document->window);
    field->edit = OktTENew(&field->rect, &field->rect, kOktTEOneLine);
    if (field->edit == nullptr) {
        delete field;
        return;
    }
    uint8_t text[256];
    zoom_percent_text(document->zoom_slider_value, text, false);
    dialog_trim_leading_spaces(text);
    OktTESetText(text + 1, text[0], field->edit);
    OktTESetSelect(0, field->edit->teLength, field->edit);
    OktTEActivate(field->edit);
    nav_erase_field_box(field->rect);
    OktTEUpdate(&field->rect, field->edit);
    // Stored last, so a failed allocation above leaves the document with a closed field and
    // nothing to undo.
    document->zoom_field = field;
}

void dispose_zoom_field(DocumentRecord* document)
{
    if (document == nullptr || document->zoom_field == nullptr)
        return;
    ZoomField* field = document->zoom_field;
    // Cleared before the record is freed, so the document does not point at a disposed field.
    document->zoom_field = nullptr;
    OktTEDispose(field->edit);
    delete field;
}

void zoom_field_changed()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->zoom_field == nullptr)
        return;
    OktEditRecord* edit = document->zoom_field->edit;
    uint8_t text[256];
    OktTEDeactivate(edit);
    // The text is copied out here because the edit record is freed before the function ends.
    nav_field_text(edit, text);
    double percent = 0.0;
    // No upper limit of its own: the slider holds the zoom within its range.
    // Below zero the parser refuses; zero has no logarithm and is left alone.
    if (parse_real_in_range(text, &percent, 0.0, std::numeric_limits<double>::max()) && percent > 0.0) {
        // Typing 200 gives log10(2.0) x 65536, rounded to 19728. The clamp keeps the result within
        // 32 bits before the conversion to fixed point.
        const double log_zoom = std::clamp(65536.0 * std::log10(percent * 0.01), -1e9, 1e9);
        const auto value = OktFixed(std::lround(log_zoom));
        if (document->zoom_slider != nullptr)
            slider_set_value_quiet(document->zoom_slider, value);
        else
            document->zoom_slider_value = value;
        apply_zoom_slider();
    }
    // Disposed before drawing, so draw_zoom_field takes its closed branch and shows the document's
    // zoom. Text that was refused therefore gives way to the unchanged value.
    dispose_zoom_field(document);
    draw_zoom_field(document);
}

void set_zoom_preset_index(int16_t index)
{
    zoom_preset_index = index;
}

// Index 3 gives 4.0 and index -3 gives 1/4, from divisor entry 2. An index outside -11 to 9 falls
// back to 100 %.
OktFixed zoom_preset_value(int16_t index)
{
    if (index >= 0 && index <= 9)
        return OktFixed(kNavPresetFactors[index]) << 16;
    if (index >= -11 && index <= -1)
        return OktFixRatio(1, kNavPresetDivisors[-index - 1]);
    return 0x10000;
}

void apply_zoom_preset()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The stored index is shifted by 11 to reach the signed range: 0 becomes -11 (1/24), 10
    // becomes -1 (1/2) and 20 becomes 9 (16 times).
    const OktFixed zoom = zoom_preset_value(int16_t(zoom_preset_index - 11));
    if (zoom != document->zoom)
        set_view_scale(zoom, nullptr);
}

int16_t zoom_preset_list_changed(int16_t item)
{
    set_zoom_preset_index(item);
    apply_zoom_preset();
    return int16_t(item + 1);
}
