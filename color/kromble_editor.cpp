// color/kromble_editor.cpp: the Kromble editor dialog (185): the five
// palette lists with their scroll bars, the formula line with drag, drop and
// the insertion caret, the preview, and Apply and Preview without leaving
// the dialog. The dialog is modal; the current formula lives on after it.
#include "color/kromble_editor.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "color/kromble_apply.h"
#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"
#include "color/kromble_engine.h"
#include "color/kromble_preview_ctrl.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/modal_dispatch.h"
#include "toolkit/label_width.h"
#include "toolkit/system_services.h"
#include "toolkit/ui_fonts.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kItemHelp = 3, kItemStore = 4, kItemLoad = 5, kItemApply = 6;
constexpr int16_t kItemFormula = kKrombleFormulaItem;
constexpr int16_t kItemPreviewTitle = 24, kItemPreview = 25, kItemPreviewButton = 28;
// The highest item number: open_editor reads the rectangles of items 1 to 28, and
// EditorState::rects has one entry more so that an item number indexes it directly, with entry 0
// unused. An item numbered above 28 needs this raised first.
constexpr int16_t kItemCount = 28;
// Each palette list's item; its scroll bar and title are the next two.
constexpr std::array<int16_t, kKrombleListCount> kListItems{8, 11, 14, 17, 20};
// The titles' entries of string list 12.
constexpr std::array<int16_t, kKrombleListCount> kListTitles{15, 16, 17, 18, 20};
constexpr int16_t kPreviewTitleEntry = 19;

constexpr uint32_t kRowColor = 0xE0E0E0, kRowSelected = 0xC0C0C0, kRowSeparator = 0xA0A0A0;
constexpr uint32_t kTokenColor = 0xC6C6E8, kTokenSelected = 0x9494D2, kLineBackground = 0xE0E0E0;
constexpr int16_t kTokenBoxHeight = 13; // top + 1 to top + 14
constexpr int16_t kDoubleClickSlop = 3;
// Rows moved by a click in a bar's page area; it is fixed, whatever number of rows the list shows.
constexpr int16_t kPageRows = 2;

constexpr uint8_t kCharEnter = 3, kCharBackspace = 8, kCharTab = 9, kCharReturn = 13;
constexpr uint8_t kCharEscape = 27, kCharDelete = 127;

// One palette list and its scroll state. The tokens hang in a ring that runs through the `tokens`
// head itself, so a filled list must stay where it is: a copy of the struct would have a head the
// ring does not lead back to.
struct PaletteList {
    CircularList tokens{};
    int32_t count = 0;
    // Index of the token in the top row. scroll_list keeps it between 0 and count - visible, or at
    // 0 when all tokens fit.
    int32_t first = 0;
    int32_t visible = 0;
    OktControl* bar = nullptr;
};

// The open editor; the user-item procedures reach it through g_editor.
struct EditorState {
    OktDialogRecord* dialog = nullptr;
    std::array<OktRect, kItemCount + 1> rects{};
    std::array<PaletteList, kKrombleListCount> lists{};
    // Points into one of `lists`, which owns the token; free_palettes clears it together with
    // them.
    KrombleToken* palette_token = nullptr; // the selected palette token, or null
    int32_t palette_list = -1;
    uint32_t last_click_time = 0;
    OktPoint last_click_where{-100, -100};
    // The last click on a palette token. List and row start at -1, which no click on a token can
    // match, so the first click is never taken for a double one.
    int32_t last_click_list = -1, last_click_row = -1;
    // Set when a front document existed as the dialog opened. It decides whether close_editor
    // releases the preview control and whether the preview item draws its image and follows drags.
    bool preview_attached = false;
};
// Set from open_editor until close_editor. Callbacks and the public functions below get no editor
// passed to them, so they look here and do nothing while it is null.
EditorState* g_editor = nullptr;

// How a run of the dialog ends.
enum class EditorEnd { Stay, Ok, Cancel };

// The interface font in the current port while it lives; the port's own
// font, size and style come back after, so the dialog's buttons keep
// theirs (the compiler's messages set font 0, size 12 when they are done).
class UiFontScope {
  public:
    UiFontScope()
    {
        OktGetPort(&port_);
        if (port_ != nullptr) {
            font_ = port_->txFont;
            size_ = port_->txSize;
            face_ = port_->txFace;
        }
        use_ui_font();
    }
    ~UiFontScope()
    {
        if (port_ == nullptr)
            return;
        // The code inside the scope may have switched ports, so the saved port is made current
        // just long enough to put its font back, and then the port found here returns.
        OktPort* current = nullptr;
        OktGetPort(&current);
        OktSetPort(port_);
        OktTextFont(font_);
        OktTextSize(size_);
        OktTextFace(face_);
        OktSetPort(current);
    }
    UiFontScope(const UiFontScope&) = delete;
    UiFontScope& operator=(const UiFontScope&) = delete;

  private:
    OktPort* port_ = nullptr;
    int16_t font_ = 0, size_ = 12;
    uint8_t face_ = 0;
};

// Drawing is held inside `r` while it lives; the port's clip comes back after.
class ClipScope {
  public:
    // The destructor sets the clip of whichever port is current then, so the port must be the same
    // at both ends of the scope. Without a region to save into, the old clip is lost and the
    // destructor opens the clip wide instead.
    explicit ClipScope(const OktRect& r) : saved_(OktNewRgn())
    {
        if (saved_ != nullptr)
            OktGetClip(saved_);
        OktClipRect(&r);
    }
    ~ClipScope()
    {
        if (saved_ == nullptr) {
            OktClipRect(&kOktWideOpenRect);
            return;
        }
        OktSetClip(saved_);
        OktDisposeRgn(saved_);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    OktRegion* saved_;
};

// Leaves the foreground colour black, which the text and frames drawn after it rely on.
void fill_rect(const OktRect& r, uint32_t color)
{
    set_fore_color_rgb(color);
    OktPaintRect(&r);
    set_fore_color_rgb(0);
}

// ---- Drawing

// The widths of the formula's tokens in the formula line's font (which the
// caller has set).
std::vector<int16_t> formula_widths()
{
    // One width per token in list order, so entry i belongs to the i-th token. Measuring in
    // another font than draw_formula_line uses would put carets and click targets beside the drawn
    // boxes.
    std::vector<int16_t> widths;
    if (list_is_empty(&g_kromble_formula))
        return widths;
    for (const CircularList* n = g_kromble_formula.next; n != &g_kromble_formula; n = n->next)
        widths.push_back(kromble_token_width(*kromble_token_of(n)));
    return widths;
}

// Paints the whole line anew, background included, and so also wipes any message or hint standing
// along its bottom.
void draw_formula_line(const EditorState& e)
{
    const OktRect line = e.rects[kItemFormula];
    fill_rect(line, kLineBackground);
    OktFrameRect(&line);
    // A long formula runs on past the line's end unseen.
    OktRect inside = line;
    // The frame is already drawn; clipping one pixel further in keeps long formulas from painting
    // over it.
    OktInsetRect(&inside, 1, 1);
    const ClipScope clip(inside);
    const UiFontScope font;
    const std::vector<int16_t> widths = formula_widths();
    const std::vector<int16_t> starts = kromble_token_starts(widths, line.left);
    int32_t i = 0;
    for (CircularList* n = g_kromble_formula.next; i < int32_t(widths.size()); n = n->next, ++i) {
        const KrombleToken& token = *kromble_token_of(n);
        // With line.top at 100 the box covers rows 101 to 113 (bottom 114) and the name's baseline
        // is at 111. The name starts one pixel inside the box, which is the extra pixel in the
        // token's width.
        const OktRect box{int16_t(line.top + 1), starts[size_t(i)], int16_t(line.top + 1 + kTokenBoxHeight),
                          int16_t(starts[size_t(i)] + widths[size_t(i)])};
        fill_rect(box, token.selected != 0 ? kTokenSelected : kTokenColor);
        OktMoveTo(int16_t(box.left + 1), int16_t(box.bottom - 3));
        OktDrawString(token.name);
    }
}

// `visible_row` counts from the top of the list as shown, not from the first token. The result may
// reach below the list's item; draw_palette_row cuts it off.
OktRect palette_row_rect(const EditorState& e, int32_t list, int32_t visible_row)
{
    const OktRect r = e.rects[size_t(kListItems[size_t(list)])];
    const int16_t top = int16_t(r.top + visible_row * kKrombleRowHeight);
    return OktRect{top, r.left, int16_t(top + kKrombleRowHeight), r.right};
}

void draw_palette_row(const EditorState& e, int32_t list, int32_t visible_row)
{
    const PaletteList& p = e.lists[size_t(list)];
    const OktRect box = palette_row_rect(e, list, visible_row);
    // A bold name reaches above its row, and the last row below the list.
    OktRect shown{};
    (void)OktSectRect(&box, &e.rects[size_t(kListItems[size_t(list)])], &shown);
    const ClipScope clip(shown);
    const KrombleToken* token = kromble_token_at(&p.tokens, p.first + visible_row);
    fill_rect(box, token != nullptr && token->selected != 0 ? kRowSelected : kRowColor);
    // A row without a token still got its background, which clears whatever stood there before.
    if (token == nullptr)
        return;
    if (visible_row > 0) {
        set_fore_color_rgb(kRowSeparator);
        OktMoveTo(box.left, box.top);
        OktLineTo(int16_t(box.right - 1), box.top);
        set_fore_color_rgb(0);
    }
    const UiFontScope font;
    // Bold is set before the name is shortened, because the fitting below measures in the current
    // style and bold letters are wider.
    OktTextFace(token->selected != 0 ? kOktBold : 0);
    // Shortening changes the string in place, so it works on a copy and the token keeps its full
    // name. Byte 0 is the length, so 256 bytes hold the longest possible name, and the loop copies
    // the length byte too.
    uint8_t name[256] = {};
    for (int i = 0; i <= token->name[0]; ++i)
        name[i] = token->name[i];
    (void)truncate_pstr_to_width(name, int16_t(box.right - box.left - 5));
    OktMoveTo(int16_t(box.left + 4), int16_t(box.bottom - 3));
    OktDrawString(name);
}

void draw_palette_list(const EditorState& e, int32_t list)
{
    const OktRect r = e.rects[size_t(kListItems[size_t(list)])];
    // Rounded up so that a partly visible last row is painted as well: a list two and a half rows
    // high gets three rows.
    const int32_t rows = (r.bottom - r.top + kKrombleRowHeight - 1) / kKrombleRowHeight;
    for (int32_t row = 0; row < rows; ++row)
        draw_palette_row(e, list, row);
}

void draw_title(const EditorState& e, int16_t item, int16_t entry)
{
    uint8_t text[256] = {};
    OktGetIndString(text, kKrombleMessageList, entry);
    const OktRect r = e.rects[size_t(item)];
    const UiFontScope font;
    const int16_t width = OktStringWidth(text);
    // Centred in the item: with left 10, right 110 and a text 40 wide, the text starts at (120 -
    // 40) / 2 = 40.
    OktMoveTo(int16_t((r.left + r.right - width) / 2), int16_t(r.bottom - 2));
    OktDrawString(text);
}

// Draws every user item of the dialog, told apart by item number. The places of the scroll bars
// come here too and match no case, since the controls made by make_palette stand there.
void draw_item(OktDialogRecord*, int16_t item)
{
    if (g_editor == nullptr)
        return;
    const EditorState& e = *g_editor;
    if (item == kItemFormula) {
        draw_formula_line(e);
        return;
    }
    if (item == kItemPreviewTitle) {
        draw_title(e, item, kPreviewTitleEntry);
        return;
    }
    if (item == kItemPreview) {
        const OktRect r = e.rects[kItemPreview];
        // The frame lies one pixel outside the item, so the preview image can fill the item
        // without touching it.
        OktRect frame{int16_t(r.top - 1), int16_t(r.left - 1), int16_t(r.bottom + 1), int16_t(r.right + 1)};
        OktFrameRect(&frame);
        if (e.preview_attached)
            kromble_preview_control().DrawImage();
        return;
    }
    for (int32_t list = 0; list < kKrombleListCount; ++list) {
        if (item == kListItems[size_t(list)])
            draw_palette_list(e, list);
        else if (item == kListItems[size_t(list)] + 2)
            draw_title(e, item, kListTitles[size_t(list)]);
    }
}

// ---- Opening and closing

void free_palettes(EditorState& e)
{
    for (PaletteList& p : e.lists) {
        kromble_free_tokens(&p.tokens);
        // The bar pointer is merely forgotten here, not disposed of; close_editor has disposed of
        // the dialog by then.
        p = PaletteList{};
    }
    e.palette_token = nullptr;
}

void make_palette(EditorState& e, int32_t list)
{
    PaletteList& p = e.lists[size_t(list)];
    kromble_build_palette(list, &p.tokens);
    p.count = list_count(&p.tokens);
    const OktRect r = e.rects[size_t(kListItems[size_t(list)])];
    p.visible = kromble_visible_rows(r.bottom - r.top);
    p.first = kromble_fit_first_row(p.first, p.visible, p.count);
    // The largest first row that still fills the list: 12 tokens with 5 visible give 7, so the
    // last page shows tokens 7 to 11. When everything fits it is 0 and the bar is made inactive.
    const int16_t maximum = int16_t(p.count > p.visible ? p.count - p.visible : 0);
    const OktRect bar = e.rects[size_t(kListItems[size_t(list)] + 1)];
    static constexpr uint8_t kNoTitle[1] = {0};
    p.bar =
        OktNewControl(e.dialog, &bar, kNoTitle, true, int16_t(p.first), 0, maximum, kOktScrollBarProc, list);
    if (p.bar != nullptr && maximum == 0)
        OktHiliteControl(p.bar, kOktControlInactive);
}

// On failure neither global is set and nothing needs closing. After success close_editor must run
// before `e` goes away, because g_editor points at it.
bool open_editor(EditorState& e)
{
    e.dialog = open_dialog(kKrombleEditorDialog, nullptr, kOktDialogInFront);
    if (e.dialog == nullptr)
        return false;
    g_kromble_editor_window = e.dialog;
    g_editor = &e;
    for (int16_t item = 1; item <= kItemCount; ++item)
        OktGetDialogItem(e.dialog, item, nullptr, nullptr, &e.rects[size_t(item)]);
    // The formula line, the lists, their scroll bars' places and titles.
    for (int16_t item = kItemFormula; item <= kListItems.back() + 2; ++item)
        OktSetDialogItem(e.dialog, item, kOktUserItem | kOktItemDisable, &draw_item, &e.rects[size_t(item)]);
    // The items are disabled because editor_filter finds clicks on them itself, from the stored
    // rectangles.
    for (const int16_t item : {kItemPreviewTitle, kItemPreview})
        OktSetDialogItem(e.dialog, item, kOktUserItem | kOktItemDisable, &draw_item, &e.rects[size_t(item)]);
    for (int32_t list = 0; list < kKrombleListCount; ++list)
        make_palette(e, list);
    if (DocumentRecord* document = front_document()) {
        CKromblePreviewCtrl& preview = kromble_preview_control();
        preview.Attach(e.dialog, kItemPreview);
        preview.SetDocument(document);
        e.preview_attached = true;
    }
    // Shown only now, when palettes and preview are in place, so that the first drawing through
    // draw_item finds them complete.
    OktShowWindow(e.dialog);
    OktSetPort(OktGetDialogPort(e.dialog));
    draw_default_button_ring(e.dialog);
    return true;
}

// The order matters: the preview lets go while its dialog still exists, the globals are cleared
// before the dialog is disposed of so that no late drawing reaches it, and the palettes are freed
// last. The formula is left alone, since the application compiles it afterwards.
void close_editor(EditorState& e)
{
    if (e.preview_attached)
        kromble_preview_control().Release();
    // Cancel forgets the window too: compiling after the dialog is gone must
    // not draw into it.
    g_kromble_editor_window = nullptr;
    g_editor = nullptr;
    OktDisposeDialog(e.dialog);
    e.dialog = nullptr;
    free_palettes(e);
}

// ---- Tracking

OktPoint local_point(const EditorState& e, OktPoint global)
{
    return OktGlobalToLocalIn(OktGetDialogPort(e.dialog), global);
}

bool over(const EditorState& e, int16_t item, OktPoint local)
{
    return OktPtInRect(local, &e.rects[size_t(item)]);
}

// What a drag shows: the caret over the formula line, the token's outline
// elsewhere outside the palette list it came from. Drawn in exclusive-or,
// so drawing the same feedback again takes it away.
struct DragFeedback {
    // The caret uses only the left, top and bottom of `rect`; the outline uses all of it.
    enum class Kind { None, Caret, Outline } kind = Kind::None;
    OktRect rect{};
};

void toggle_feedback(const DragFeedback& f)
{
    if (f.kind == DragFeedback::Kind::None)
        return;
    OktPenMode(kOktPatXor);
    if (f.kind == DragFeedback::Kind::Caret) {
        OktPenPat(&kOktBlackPat);
        OktMoveTo(f.rect.left, f.rect.top);
        // The line includes its end point while a rectangle's bottom lies outside it, hence the -
        // 1.
        OktLineTo(f.rect.left, int16_t(f.rect.bottom - 1));
    } else {
        OktPenPat(&kOktGrayPat);
        OktFrameRect(&f.rect);
    }
    // Without this the exclusive-or mode and the pattern would carry over into the next ordinary
    // drawing.
    OktPenNormal();
}

// The gap a drop at `h` goes into, and the caret that marks it.
int32_t formula_gap(const EditorState& e, int16_t h, OktRect* caret)
{
    std::vector<int16_t> widths;
    {
        const UiFontScope font;
        widths = formula_widths();
    }
    const OktRect line = e.rects[kItemFormula];
    const std::vector<int16_t> starts = kromble_token_starts(widths, line.left);
    const int32_t gap = kromble_drop_gap(starts, widths, h);
    // Where the caret stands in an empty formula. Otherwise a gap before a token takes that
    // token's start, and the gap after the last takes its end: with starts 10 and 40 and widths 25
    // and 30, gap 1 is at 40 and gap 2 at 70.
    int16_t x = int16_t(line.left + 4);
    if (gap < int32_t(starts.size()))
        x = starts[size_t(gap)];
    else if (!starts.empty())
        x = int16_t(starts.back() + widths.back());
    *caret = OktRect{int16_t(line.top + 1), int16_t(x - 1), int16_t(line.bottom - 6), int16_t(x)};
    return gap;
}

// Follows the mouse until the button goes up. `outline_width` > 0 shows the
// outline outside `home` (a palette list). True when released over the
// formula line, with *gap the gap there; *moved tells whether the mouse
// moved at all.
bool track_drop(const EditorState& e, int16_t outline_width, const OktRect* home, int32_t* gap, bool* moved)
{
    DragFeedback shown;
    *moved = false;
    OktPoint at{};
    for (;;) {
        int16_t kind = 0;
        wait_mouse_move_or_up(OktGetDialogPort(e.dialog), &at, &kind);
        // The old feedback is taken away before anything else, on release too, so the loop never
        // ends with a caret or outline left on the screen. Nothing else may draw beneath it
        // between the two toggles, or the second would not restore the pixels.
        toggle_feedback(shown);
        shown = DragFeedback{};
        if (kind == kTrackMouseUp)
            break;
        *moved = true;
        if (over(e, kItemFormula, at)) {
            shown.kind = DragFeedback::Kind::Caret;
            (void)formula_gap(e, at.h, &shown.rect);
        } else if (outline_width > 0 && (home == nullptr || !OktPtInRect(at, home))) {
            shown.kind = DragFeedback::Kind::Outline;
            // The outline is centred on the mouse and 13 pixels high like a token box: a width of
            // 30 at h = 100 runs from 85 to 115.
            const int16_t left = int16_t(at.h - outline_width / 2);
            shown.rect = OktRect{int16_t(at.v - 6), left, int16_t(at.v + 7), int16_t(left + outline_width)};
        }
        toggle_feedback(shown);
    }
    if (!over(e, kItemFormula, at))
        return false;
    // The gap is worked out afresh from the release point, because the loop above used formula_gap
    // for its caret only. When the release is elsewhere, `gap` keeps the caller's value.
    OktRect caret{};
    *gap = formula_gap(e, at.h, &caret);
    return true;
}

// Drawing comes first because it wipes the old message; the check then puts the new hint on the
// clean line. In the other order the hint would vanish at once.
void formula_changed(const EditorState& e)
{
    draw_formula_line(e);
    kromble_check_formula();
}

void set_palette_selection(EditorState& e, int32_t list, KrombleToken* token)
{
    if (e.palette_token == token)
        return;
    // Redraws the token's row only if it is scrolled into view: with first = 3 and visible = 5,
    // tokens 3 to 7 are drawn. A row cut off at the bottom of the list does not count as visible
    // here.
    auto redraw = [&](int32_t in_list, KrombleToken* t) {
        const PaletteList& p = e.lists[size_t(in_list)];
        const int32_t row = kromble_index_of(&p.tokens, t) - p.first;
        if (row >= 0 && row < p.visible)
            draw_palette_row(e, in_list, row);
    };
    if (KrombleToken* old = e.palette_token) {
        // The flag changes before the redraw, which reads it to choose colour and style, and
        // e.palette_list must still name the old token's list at this point.
        old->selected = 0;
        redraw(e.palette_list, old);
    }
    e.palette_token = token;
    e.palette_list = token != nullptr ? list : -1;
    if (token != nullptr) {
        token->selected = 1;
        redraw(list, token);
    }
}

void palette_click(EditorState& e, int32_t list, OktPoint local, const OktEventRecord& event)
{
    PaletteList& p = e.lists[size_t(list)];
    const OktRect r = e.rects[size_t(kListItems[size_t(list)])];
    // The row counts from the first token, scrolled ones included: a click in the third row shown
    // with first = 3 gives 3 + 2 = 5.
    const int32_t row = p.first + (local.v - r.top) / kKrombleRowHeight;
    KrombleToken* token = row < p.count ? kromble_token_at(&p.tokens, row) : nullptr;
    if (token == nullptr) {
        set_palette_selection(e, -1, nullptr);
        return;
    }
    set_palette_selection(e, list, token);
    // List and row must match as well as place, since scrolling between two clicks can bring
    // another token under the same point.
    const bool double_click = event.when - e.last_click_time <= OktGetDblTime() &&
                              std::abs(local.h - e.last_click_where.h) <= kDoubleClickSlop &&
                              std::abs(local.v - e.last_click_where.v) <= kDoubleClickSlop &&
                              list == e.last_click_list && row == e.last_click_row;
    // Recorded before the double click is acted on, so a third quick click in the same place
    // counts as a double click again.
    e.last_click_time = event.when;
    e.last_click_where = local;
    e.last_click_list = list;
    e.last_click_row = row;
    if (double_click) {
        kromble_token_help(*token);
        // The drawing that follows goes to the current port, so the dialog's is set again whatever
        // the help left behind.
        OktSetPort(OktGetDialogPort(e.dialog));
        return;
    }
    if ((event.modifiers & kOktOptionKey) != 0) {
        // The token count is the gap after the last token, so an option-click appends without a
        // drag.
        if (kromble_insert_copy(&g_kromble_formula, *token, list_count(&g_kromble_formula)))
            formula_changed(e);
        return;
    }
    int16_t width = 0;
    {
        const UiFontScope font;
        // The same width the token will take in the formula line: its name plus one pixel, in the
        // same font.
        width = int16_t(OktStringWidth(token->name) + 1);
    }
    int32_t gap = 0;
    bool moved = false;
    // `gap` holds a value only when track_drop returns true, so the copy must stay behind the &&.
    // A plain click ends over the palette list and inserts nothing.
    if (track_drop(e, width, &r, &gap, &moved) && kromble_insert_copy(&g_kromble_formula, *token, gap))
        formula_changed(e);
}

void formula_click(EditorState& e, OktPoint local, const OktEventRecord& event)
{
    std::vector<int16_t> widths;
    {
        const UiFontScope font;
        widths = formula_widths();
    }
    const std::vector<int16_t> starts = kromble_token_starts(widths, e.rects[kItemFormula].left);
    const int32_t index = kromble_token_under(starts, widths, local.h);
    KrombleToken* token = kromble_token_at(&g_kromble_formula, index);
    const bool shift = (event.modifiers & kOktShiftKey) != 0;
    // A shift-click only toggles the token's selection, leaves the others as they are and starts
    // no drag; on empty space it changes nothing.
    if (shift) {
        if (token != nullptr)
            token->selected = token->selected != 0 ? 0 : 1;
        draw_formula_line(e);
        return;
    }
    kromble_deselect_all(&g_kromble_formula);
    if (token == nullptr) {
        draw_formula_line(e);
        return;
    }
    token->selected = 1;
    // The new selection must be on the screen before tracking starts, because the caret is drawn
    // over it in exclusive-or.
    draw_formula_line(e);
    int32_t gap = 0;
    bool moved = false;
    const bool dropped = track_drop(e, 0, nullptr, &gap, &moved);
    // A click without movement also ends over the line; without the test for movement it would
    // count as a drop into a gap next to the token. With the option key the last argument is true.
    if (dropped && moved)
        (void)kromble_drop_formula_token(&g_kromble_formula, index, gap,
                                         (event.modifiers & kOktOptionKey) != 0);
    formula_changed(e);
}

PaletteList* list_of_bar(EditorState& e, OktControl* control)
{
    for (PaletteList& p : e.lists)
        if (p.bar == control && control != nullptr)
            return &p;
    return nullptr;
}

void scroll_list(EditorState& e, PaletteList& p, int32_t first)
{
    const int32_t maximum = p.count > p.visible ? p.count - p.visible : 0;
    // Callers may pass any row: with a maximum of 7, -1 becomes 0 and 9 becomes 7. At either end
    // nothing changes and the list is not redrawn, which avoids flicker while a button is held.
    first = first < 0 ? 0 : first > maximum ? maximum : first;
    if (first == p.first)
        return;
    p.first = first;
    OktSetControlValue(p.bar, int16_t(first));
    // The list's number comes from its place in the array, so `p` must be an element of e.lists
    // and not a copy.
    draw_palette_list(e, int32_t(&p - e.lists.data()));
}

// The action procedure for tracking the arrows and page areas. It receives only the control, so it
// finds the editor through g_editor and the list by its bar. Other parts give step 0, and
// scroll_list then does nothing.
void scroll_action(OktControl* control, int16_t part)
{
    if (g_editor == nullptr)
        return;
    PaletteList* p = list_of_bar(*g_editor, control);
    if (p == nullptr)
        return;
    const int32_t step = part == kOktInUpButton     ? -1
                         : part == kOktInDownButton ? 1
                         : part == kOktInPageUp     ? -kPageRows
                         : part == kOktInPageDown   ? kPageRows
                                                    : 0;
    scroll_list(*g_editor, *p, p->first + step);
}

void scroll_bar_click(EditorState& e, PaletteList& p, OktPoint local)
{
    OktControl* hit = nullptr;
    const int16_t part = OktFindControl(local, e.dialog, &hit);
    if (hit != p.bar || part == kOktNoPart)
        return;
    if (part == kOktInThumb) {
        (void)OktTrackControl(p.bar, local, nullptr);
        // p.first still holds the row from before the drag, so scroll_list sees the difference and
        // redraws; the thumb is tracked without an action, and the list moves only on release.
        scroll_list(e, p, OktGetControlValue(p.bar));
        return;
    }
    (void)OktTrackControl(p.bar, local, &scroll_action);
}

// ---- Apply and Preview

// Compiles the formula and keeps it in the history; false when it does not
// compile (its messages are under the formula).
bool compile_formula(KrombleInstruction** code, int32_t* count)
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    bool ok = false;
    {
        // Compiling measures tokens to place its messages under them, so it needs the font the
        // line is drawn in. The scope ends before the history is touched and gives the dialog its
        // own font back.
        const UiFontScope font;
        ok = kromble_compile(&g_kromble_formula, code, count);
    }
    if (ok)
        kromble_history_push();
    OktInitCursor();
    return ok;
}

// Serves both buttons: it compiles, finds the areas, gives the program to the preview and, with
// `change_picture`, runs it on the picture too. A formula that fails to compile keeps the dialog
// open; a missing document or a user's cancel closes it as Cancel does.
EditorEnd apply_now(EditorState& e, bool change_picture)
{
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    if (!compile_formula(&code, &count))
        return EditorEnd::Stay;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return EditorEnd::Cancel;
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    // Cleared before the work starts, so that a cancel left over from something earlier does not
    // end this run.
    user_cancelled = 0;
    KrombleArea a{}, b{};
    bool has_b = false;
    const bool areas = change_picture ? kromble_begin_application(document, &a, &b, &has_b)
                                      : kromble_target_areas(document, &a, &b, &has_b);
    if (!areas) {
        OktInitCursor();
        return EditorEnd::Stay;
    }
    OktSetPort(OktGetDialogPort(e.dialog));
    bool done = kromble_preview_control().SetProgram(&a, has_b ? &b : nullptr, code, count);
    kromble_preview_control().DrawImage();
    // The picture is touched only after the preview accepted the program and nobody cancelled
    // while it was being drawn.
    if (done && change_picture && user_cancelled == 0)
        done = kromble_run(&a, has_b ? &b : nullptr, code, int16_t(count));
    const bool cancelled = user_cancelled != 0;
    // After kromble_begin_application has succeeded, exactly one of finish and abandon follows; a
    // failed or cancelled run takes the second. Preview alone began nothing and has nothing to
    // end.
    if (change_picture) {
        if (done && !cancelled)
            kromble_finish_application(document);
        else
            kromble_abandon_application(document);
    }
    OktSetPort(OktGetDialogPort(e.dialog));
    OktInitCursor();
    if (cancelled) {
        user_cancelled = 0;
        return EditorEnd::Cancel;
    }
    return EditorEnd::Stay;
}

// ---- The loop

EditorEnd handle_key(EditorState& e, const OktEventRecord& event)
{
    switch (uint8_t(event.message & 0xFF)) {
    case kCharReturn:
    case kCharEnter:
        return EditorEnd::Ok;
    case kCharEscape:
        return EditorEnd::Cancel;
    case kCharBackspace:
    case kCharDelete:
        if (kromble_delete_selected(&g_kromble_formula))
            draw_formula_line(e);
        return EditorEnd::Stay;
    case kCharTab:
        kromble_history_swap();
        return EditorEnd::Stay;
    default:
        return EditorEnd::Stay;
    }
}

// The editor's own handling of an event of its dialog; true when it took it.
bool editor_filter(EditorState& e, const OktEventRecord& event, EditorEnd* end)
{
    // Every key press is taken here, even one that does nothing, so none reaches OktDialogSelect.
    if (event.what == kOktKeyDown) {
        *end = handle_key(e, event);
        return true;
    }
    if (event.what != kOktMouseDown)
        return false;
    OktWindowRecord* window = nullptr;
    // Clicks outside this dialog's content go on to the ordinary dialog handling, as do clicks on
    // items not matched below, such as the buttons.
    if (OktFindWindow(event.where, &window) != kOktInContent || window != e.dialog)
        return false;
    const OktPoint local = local_point(e, event.where);
    for (int32_t list = 0; list < kKrombleListCount; ++list) {
        const int16_t item = kListItems[size_t(list)];
        if (over(e, item, local)) {
            palette_click(e, list, local, event);
            return true;
        }
        if (over(e, int16_t(item + 1), local)) {
            scroll_bar_click(e, e.lists[size_t(list)], local);
            return true;
        }
    }
    if (over(e, kItemFormula, local)) {
        formula_click(e, local, event);
        return true;
    }
    if (over(e, kItemPreview, local)) {
        if (e.preview_attached)
            kromble_preview_control().TrackDrag(event);
        return true;
    }
    return false;
}

EditorEnd hit_item(EditorState& e, int16_t item)
{
    switch (item) {
    case kItemOk:
        return EditorEnd::Ok;
    case kItemCancel:
        return EditorEnd::Cancel;
    case kItemHelp:
        // Help explains the selected palette token and does nothing when none is selected.
        if (e.palette_token != nullptr)
            kromble_token_help(*e.palette_token);
        return EditorEnd::Stay;
    case kItemStore:
        kromble_store_formula();
        return EditorEnd::Stay;
    case kItemLoad:
        kromble_load_formula();
        return EditorEnd::Stay;
    case kItemApply:
        return apply_now(e, true);
    case kItemPreviewButton:
        return apply_now(e, false);
    default:
        return EditorEnd::Stay;
    }
}

EditorEnd run_editor(EditorState& e)
{
    for (;;) {
        // Set on every pass, because handling the previous event may have left another port
        // current.
        OktSetPort(OktGetDialogPort(e.dialog));
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            if (!OktWaitForInput(1))
                return EditorEnd::Cancel;
            continue;
        }
        if (!OktIsDialogEvent(&event)) {
            if (!modal_event_dispatch(&event, e.dialog, nullptr, nullptr))
                return EditorEnd::Cancel;
            continue;
        }
        EditorEnd end = EditorEnd::Stay;
        // The editor looks at the event before OktDialogSelect, because the lists, the formula
        // line and the preview are disabled items that it must track itself.
        if (editor_filter(e, event, &end)) {
            if (end != EditorEnd::Stay)
                return end;
            continue;
        }
        OktDialogRecord* hit_dialog = nullptr;
        int16_t item = 0;
        if (OktDialogSelect(&event, &hit_dialog, &item) && hit_dialog == e.dialog) {
            end = hit_item(e, item);
            if (end != EditorEnd::Stay)
                return end;
        }
    }
}

void append_end_token()
{
    // A formula that already ends in an end token gets no second one. If the new token cannot be
    // made, the formula stays without one.
    if (!list_is_empty(&g_kromble_formula) &&
        kromble_token_of(g_kromble_formula.previous)->code == kKrombleEnd)
        return;
    if (KrombleToken* end = kromble_new_token(kKrombleEnd, 0, nullptr, 1))
        kromble_append_token(&g_kromble_formula, end);
}

} // namespace

void kromble_editor_redraw_formula()
{
    if (g_editor == nullptr)
        return;
    OktSetPort(OktGetDialogPort(g_editor->dialog));
    draw_formula_line(*g_editor);
}

void kromble_check_formula()
{
    // An empty formula gets no hint.
    if (g_editor == nullptr || list_is_empty(&g_kromble_formula))
        return;
    OktSetPort(OktGetDialogPort(g_editor->dialog));
    const UiFontScope font;
    const std::vector<int16_t> widths = formula_widths();
    // Codes and widths are gathered in the same list order, so entry i of both describes the same
    // token when the hint and its position are chosen.
    std::vector<int16_t> codes;
    for (const CircularList* n = g_kromble_formula.next; n != &g_kromble_formula; n = n->next)
        codes.push_back(kromble_token_of(n)->code);
    const KrombleHint hint = kromble_formula_hint(codes, widths, g_editor->rects[kItemFormula].left);
    if (hint.entry != 0)
        kromble_draw_formula_message(hint.entry, hint.x);
}

bool kromble_editor()
{
    // Each run starts with an empty formula, even if it is cancelled or the dialog cannot be
    // opened, so the previous formula is gone in those cases too.
    kromble_free_tokens(&g_kromble_formula);
    list_init(&g_kromble_formula);
    kromble_history_reset_browse();
    EditorState e;
    if (!open_editor(e))
        return false;
    const EditorEnd end = run_editor(e);
    // Only OK closes the formula with an end token; after Cancel the tokens stay as edited, and
    // the false result tells the caller not to use them.
    if (end == EditorEnd::Ok)
        append_end_token();
    close_editor(e);
    return end == EditorEnd::Ok;
}
