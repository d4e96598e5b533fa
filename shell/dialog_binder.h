// shell/dialog_binder.h: the table-driven binder of a modal dialog.
//
// A dialog is written as a class derived from CDialogHandler: its
// constructor opens the dialog, the derived class adds its bindings
// (picture buttons and radio buttons in groups, text items, sliders with a
// number field, captioned group boxes, tab panes, pop-up entries), and
// RunModal runs the modal loop until OK (1) or Cancel (0). The binder draws
// the user items it installed, routes item hits and keys, and asks the
// derived class through the virtual operations below.
//
// Key rules of the modal loop: Return means OK while the Return-accepts
// flag is set (otherwise the dialog's items get it), Enter always asks for
// OK, Escape cancels at once (even with item 2 disabled), and character 127
// is dropped. OK ends the dialog only while the OK-enabled flag is set and
// Accept agrees.
//
// Shared with the plug-in libraries: this header needs only the platform
// layer and the toolkit's array. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_types.h"
#include "shell/dialog_controls.h"
#include "shell/popup_binding.h"
#include "toolkit/growable_array.h"

class CDialogHandler;
struct OktControl;
struct DialogSlider;

// Kinds of item bindings.
enum : int32_t {
    kBindPictureButton = 0, // user item drawing a 'PICT', one of a RadioGroup
    kBindRadioButton = 1,   // radio button control, one of a RadioGroup
    kBindText = 2,          // text item
    kBindSlider = 3,        // user item drawing a DialogSlider
    kBindSliderText = 4,    // the slider's number field
    kBindGroupBox = 5,      // group box with a caption
    kBindTabPane = 6,       // user item drawing a TabPane's strip
};

// Four-character codes of Notify.
constexpr uint32_t kNotifyDoubleClick = 0x6462636B;  // 'dbck': a picture button hit twice
constexpr uint32_t kNotifyRadioChanged = 0x63687264; // 'chrd': a group's current item changed
constexpr uint32_t kNotifyTabChanged = 0x63687462;   // 'chtb': a pane's current tab changed

// The results of HandleItemHit and HandleEvent that decide the dialog.
enum : int16_t { kDialogDecideOK = 1, kDialogDecideCancel = 2 };

struct ItemBinding {
    int32_t item = 0;
    int32_t kind = 0;
    uint32_t value = 0;  // kind 0: the 'PICT' id of the button's picture
    char text[256] = {}; // kind 2: initial text; kind 5: caption
    void* object = nullptr;
};

// An object bound to items of one binder.
class BoundObject {
  public:
    explicit BoundObject(CDialogHandler* binder) : binder_(binder) {}
    // Makes this the bound object of the item's binding, or takes it off.
    void attach(int16_t item);
    void detach(int16_t item);
    CDialogHandler* binder() const { return binder_; }

  protected:
    CDialogHandler* binder_;
};

// Picture and radio buttons of which one is current.
class RadioGroup : public BoundObject {
  public:
    explicit RadioGroup(CDialogHandler* binder) : BoundObject(binder) {}
    int32_t current() const { return current_; }
    // Makes `item` current: the old item goes off and the new on, both are
    // redrawn, and 'chrd' is notified. Nothing when it is current already.
    void Select(int16_t item);

  private:
    int32_t current_ = -1;
};

struct SliderBinding {
    int32_t slider_item = 0;
    int32_t text_item = 0;
    DialogSlider* slider = nullptr;
    OktFixed value = 0; // 16.16: the variable the slider moves
};

struct TabEntry {
    int16_t first_item = 0;
    int16_t last_item = 0; // the page's copy of the strip, and the tab's key
    int32_t left = 0;
    int32_t width = 0;
    uint8_t label[256] = {}; // counted
};

// Pages of items behind a strip of tabs, all pages on top of each other.
class TabPane : public BoundObject {
  public:
    // The picture slots of SetTabPictures.
    enum : int {
        kSelectedLeft,
        kSelectedMiddle,
        kSelectedRight,
        kOtherLeft,
        kOtherMiddle,
        kOtherRight,
        kSpare, // loaded with the others, not drawn
        kPictureCount,
    };

    explicit TabPane(CDialogHandler* binder) : BoundObject(binder), tabs_(GrowableFill::Zero) {}
    // Stores the seven 'PICT' ids and measures the strip's height (the first
    // picture's) and the four edge widths.
    void SetTabPictures(const int16_t (&pictures)[kPictureCount]);
    // Adds the page of items first..last; its label is the text of item
    // last + 1, which is hidden. The first page shown stays; later pages move
    // onto it and are hidden. The tabs are laid out again.
    void AddTab(int16_t first_item, int16_t last_item);
    // Shows the page of `key`: nothing when it is current; otherwise the old
    // page is hidden, the new shown, the strip redrawn and 'chtb' notified.
    void Select(int32_t key);
    // A click at a point local to the dialog, in the strip of `item`.
    void Click(int16_t item, OktPoint local);
    void Draw(int16_t item);

    int32_t current() const { return current_; }
    uint32_t tab_count() const { return tabs_.Count(); }
    const TabEntry& tab(uint32_t index) const { return tabs_[index]; }
    int32_t strip_height() const { return strip_height_; }

    // Lays the tabs out over `pane_width` pixels: each gets its label width
    // and edges (selected or other) and an equal share of what is left, the
    // remainder going to the later tabs.
    void Layout(int32_t pane_width);

  private:
    void show_page(const TabEntry& tab, bool show);
    int32_t pane_width() const;

    GrowableArray<TabEntry> tabs_;
    int32_t current_ = -1;
    int16_t pane_top_ = 0;
    int16_t pane_left_ = 0;
    int16_t pictures_[kPictureCount] = {};
    int32_t strip_height_ = 0;
    int32_t selected_left_width_ = 0;
    int32_t selected_right_width_ = 0;
    int32_t other_left_width_ = 0;
    int32_t other_right_width_ = 0;
};

// A pop-up item bound through the binder, with its enabled flag and its
// menu's item count.
struct PopupEntry {
    PopupBinding binding;
    uint8_t enabled = 1;
    int16_t item_count = 0;
};

class CDialogHandler {
  public:
    // Opens dialog `dialog_id`: at `position` (global content top-left, in
    // front; behind `behind` when given) or, without one, centred. A dialog
    // that cannot be made leaves dialog() null and nothing can be bound.
    CDialogHandler(int16_t dialog_id, OktWindowRecord* companion, const OktPoint* position,
                   OktDialogRecord* behind);
    virtual ~CDialogHandler();
    CDialogHandler(const CDialogHandler&) = delete;
    CDialogHandler& operator=(const CDialogHandler&) = delete;

    // The virtual operations, in slot order.
    // 0: draws a user item the binder installed (kinds 0, 3 and 6); hidden
    // items are skipped.
    virtual void DrawUserItem(int16_t item);
    // 1: every item hit except 1 and 2; the default applies the binding rules and answers 0.
    virtual int16_t HandleItemHit(int16_t item, const OktEventRecord& event);
    // 2: events that are not the dialog's.
    virtual int16_t HandleEvent(const OktEventRecord& event) = 0;
    // 3, 4: a mouse-down or a null event over the companion window's content.
    virtual void ClickInPreview(const OktEventRecord& event, OktPoint local) = 0;
    virtual void IdleInPreview(const OktEventRecord& event, OktPoint local) = 0;
    // 5: every update event; the default draws the group boxes in font 0, size 12, plain.
    virtual void DrawExtras();
    // 6: key-down and auto-key in the dialog; true when handled.
    virtual bool KeyFilter(uint8_t character, const OktEventRecord& event);
    // 7: OK; true lets the dialog close.
    virtual bool Accept() = 0;
    // 8: Cancel or Escape.
    virtual void Cancel() = 0;
    // 9: every null event.
    virtual void Idle(const OktEventRecord& event);
    // 10: 'dbck', 'chrd' and 'chtb'.
    virtual void Notify(uint32_t code, int16_t item, void* object);
    // 11: a bound slider moved or its text was edited.
    virtual bool SetValue(int16_t item, float value);
    // 12: the value a bound slider shows.
    virtual float GetValue(int16_t item);

    OktDialogRecord* dialog() const { return dialog_; }
    OktWindowRecord* companion() const { return companion_; }
    int32_t dialog_id() const { return dialog_id_; }

    // Bindings. Each appends to the table; a binding that cannot be stored is dropped.
    void AddPictureButton(int16_t item, int16_t picture_id);
    void AddRadioButton(int16_t item);
    void AddTextItem(int16_t item, const char* initial_text);
    void AddGroupBox(int16_t item);
    // Binds the slider item and its number field to binding->value, running
    // minimum..maximum by `step`; the label is drawn left of the slider.
    void AddSlider(int16_t slider_item, int16_t text_item, SliderBinding* binding, double minimum,
                   double maximum, const char* label, double step);
    void AddTabPane(int16_t item, TabPane* pane);
    // Sets the bound object of the item's binding.
    void BindObject(int16_t item, void* object);
    // The first binding of the item, or null.
    ItemBinding* FindBinding(int16_t item);
    uint32_t BindingCount() const { return bindings_.Count(); }

    // Item helpers. Texts are counted strings.
    void SetControlValue(int16_t item, int16_t value);
    void SetItemText(int16_t item, const uint8_t* text);
    void GetItemText(int16_t item, uint8_t* text);
    bool GetItemLong(int16_t item, int32_t* value, int32_t min, int32_t max);
    void SetItemLong(int16_t item, int32_t value);
    void SelectItemText(int16_t item);
    void EnableItem(int16_t item);
    void DisableItem(int16_t item);
    void ActivateControl(int16_t item);
    void DeactivateControl(int16_t item);
    void ShowItem(int16_t item);
    void HideItem(int16_t item);
    void InvalItem(int16_t item);
    // Moves the item (its control with it) and, for a slider, the slider.
    void MoveItem(int16_t item, int16_t dh, int16_t dv);
    void SetTitle(const uint8_t* title);
    void SetItemProc(int16_t item, OktUserItemProc proc);
    OktHandle GetItemHandle(int16_t item);
    OktRect GetItemRect(int16_t item);
    void EnableOK();
    void DisableOK();
    // Sets the control value of a radio-button binding (1 or 0).
    void SetRadio(int16_t item, bool on);

    // Return acts as OK while set (it starts set).
    void SetReturnAccepts(bool accepts) { return_accepts_ = accepts ? 1 : 0; }
    bool ReturnAccepts() const { return return_accepts_ != 0; }
    bool OKEnabled() const { return ok_enabled_ != 0; }

    // Runs the modal loop: 1 after OK, 0 after Cancel. Unless `keep_menus`
    // the menu bar is greyed meanwhile.
    int16_t RunModal(bool keep_menus);

    // The slider and its number field.
    void SliderChanged(int16_t slider_item);
    void SliderFromValue(int16_t slider_item);
    void WriteSliderText(int16_t text_item);
    // Reads the field, holds it to the slider's range and, when it parses and
    // differs from GetValue, sets it; with `rewrite` the text is written again.
    void CommitSliderText(int16_t text_item, bool rewrite);
    bool SliderTracking() const { return slider_tracking_ != 0; }

    // The reference-pointer swap around code that walks the dialog's pop-up chain.
    void RestoreRefCon();
    void ClaimRefCon();

    // Pop-up entries.
    void InitPopupEntry(PopupEntry* entry, int16_t resource_file, int16_t list_id, int16_t item,
                        int16_t label_item, int16_t menu_id, OktMenuHandle menu, int16_t* value,
                        OktUserItemProc draw, bool mark_checked);
    void ClearPopupEntryMenu(PopupEntry* entry);
    void ResetPopupEntry(PopupEntry* entry);

    // The binder that owns `dialog`, or null.
    static CDialogHandler* FromDialog(const OktDialogRecord* dialog);

  private:
    bool AddBinding(int32_t item, int32_t kind, uint32_t value, const char* text, void* object);
    void InstallUserItem(int16_t item);
    void DrawPictureButton(const ItemBinding& binding);
    SliderBinding* SliderOfItem(int16_t item);
    void HitPictureButton(int16_t item, const OktEventRecord& event, RadioGroup* group);
    void HitSlider(int16_t item, const OktEventRecord& event);
    OktControl* ControlOf(int16_t item);
    // The modal loop's routing: whether an event is the dialog's, what the
    // dialog makes of it, and where the others go.
    bool CountsAsDialogs(const OktEventRecord& event);
    int16_t HandleDialogEvent(const OktEventRecord& event);
    int16_t RouteElsewhere(const OktEventRecord& event);

    OktDialogRecord* dialog_ = nullptr;
    OktWindowRecord* companion_ = nullptr;
    uint8_t return_accepts_ = 1;
    uint8_t ok_enabled_ = 1;
    int32_t dialog_id_ = 0;
    int32_t slider_tracking_ = 0;
    WindowRefPointer saved_ref_con_;
    GrowableArray<ItemBinding> bindings_;
    int32_t focused_item_ = -1;
    int16_t last_picture_hit_ = -1;
    uint32_t last_picture_hit_tick_ = 0;
};

// Parses a slider's number field: blanks and tabs, an optional '-', digits,
// one decimal point ('.' or the locale's) followed by digits, and blanks
// and tabs. True only when the whole text is used and a digit stands before
// any decimal point; the number is negated after '-', and x 0.01 in percent mode.
bool ParseSliderText(const uint8_t* text, bool percent, double* value);
// "%4.1f" of the value (x 100 in percent mode) with the locale's decimal point.
void FormatSliderText(double value, bool percent, uint8_t* text);
