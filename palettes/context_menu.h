// palettes/context_menu.h: the context menus of a control-click.
//
// A control-click in a document window pops up the current tool's menu; a
// control-click on a row of the layers, mask or script list pops up that
// list's menu. Each menu is a CContextMenu object: it loads its menu
// resource, adds the items of the moment, enables them by the current state
// and carries out the chosen item through the ordinary commands. A holder
// makes the right object for the click, shows the menu at the click, runs
// the choice, and is released after that one click (the caller owns it). Item numbers count from
// 1 and separators count. User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"

struct ChannelNode;
struct FloaterRecord;
struct OktEventRecord;
struct OktWindowRecord;

// The control-click test: of command, shift, option and control, control
// alone is down.
bool is_context_click(uint16_t modifiers);

// ---- The menu objects

class CContextMenu {
  public:
    virtual ~CContextMenu() = default;
    // Loads the menu, installs it as a pop-up menu, adds the run-time items
    // and sets enabled states and texts; null when the menu cannot be had.
    virtual OktMenuHandle BuildMenu(const OktEventRecord* event) = 0;
    // The id of the menu BuildMenu installed; the holder removes it.
    virtual int16_t MenuId() = 0;
    // Carries out the chosen item; an item without an action does nothing.
    virtual void Execute(const OktEventRecord* event, int16_t item) = 0;
};

// The menu ids.
enum : int16_t {
    kMagnifierContextMenuId = 1500,
    kGrabberContextMenuId = 1501,
    kRotateContextMenuId = 1502,
    kCropContextMenuId = 1503,
    kBrushContextMenuId = 1504,
    kBucketContextMenuId = 1505,
    kDropperContextMenuId = 1506,
    kShapeDesignContextMenuId = 1507,
    kShapeContextMenuId = 1508,
    kSelectionContextMenuId = 1509,       // without a selection
    kSelectionActiveContextMenuId = 1510, // with one
    kLayerAdjusterContextMenuId = 1511,
    kLayerListContextMenuId = 1513,
    kMaskListContextMenuId = 1514,
    kScriptListContextMenuId = 1515,
    kPerspectiveGridContextMenuId = 1516,
    kLayerMaskContextMenuId = 1517,
};

// The kinds of list menu.
enum : int16_t {
    kLayerListMenuKind = 0,
    kMaskListMenuKind = 1,
    kScriptListMenuKind = 2,
    kLayerMaskMenuKind = 3,
};

// A menu that is its resource and nothing more: the view, crop, bucket,
// shape, script list and mask list menus.
class CFixedContextMenu : public CContextMenu {
  public:
    OktMenuHandle BuildMenu(const OktEventRecord* event) override;
    int16_t MenuId() override = 0;

  protected:
    // Sets the loaded menu's enabled states and texts.
    virtual void Prepare(OktMenuHandle) {}
};

class CMagnifierContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kMagnifierContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
};

class CGrabberContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kGrabberContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
};

class CDropperContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kDropperContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
};

class CRotateContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kRotateContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  protected:
    void Prepare(OktMenuHandle menu) override;
};

class CCropContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kCropContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
};

class CBrushContextMenu : public CContextMenu {
  public:
    OktMenuHandle BuildMenu(const OktEventRecord* event) override;
    int16_t MenuId() override { return kBrushContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  private:
    OktMenuHandle menu_ = nullptr;
};

class CBucketContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kBucketContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
};

class CShapeContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kShapeContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  protected:
    void Prepare(OktMenuHandle menu) override;
};

class CShapeDesignContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kShapeDesignContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  protected:
    void Prepare(OktMenuHandle menu) override;
};

// Chooses 1510 when the front document has a selection, 1509 otherwise, once.
class CSelectionContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override;
    void Execute(const OktEventRecord* event, int16_t item) override;

  private:
    int16_t menu_id_ = 0; // 0 until chosen
};

class CLayerAdjusterContextMenu : public CContextMenu {
  public:
    OktMenuHandle BuildMenu(const OktEventRecord* event) override;
    int16_t MenuId() override { return kLayerAdjusterContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  private:
    OktMenuHandle menu_ = nullptr;
};

class CPerspectiveGridContextMenu : public CContextMenu {
  public:
    OktMenuHandle BuildMenu(const OktEventRecord* event) override;
    int16_t MenuId() override { return kPerspectiveGridContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  private:
    OktMenuHandle menu_ = nullptr;
};

class CLayerListPContextMenu : public CContextMenu {
  public:
    OktMenuHandle BuildMenu(const OktEventRecord* event) override;
    int16_t MenuId() override { return kLayerListContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  private:
    OktMenuHandle menu_ = nullptr;
};

class CLayerListPLayerMaskContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kLayerMaskContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  protected:
    void Prepare(OktMenuHandle menu) override;
};

class CMaskListPContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kMaskListContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;
    // Copies the current mask into a new or a chosen channel.
    static void HandleCommand();

  protected:
    void Prepare(OktMenuHandle menu) override;
};

class CScriptListPContextMenu : public CFixedContextMenu {
  public:
    int16_t MenuId() override { return kScriptListContextMenuId; }
    void Execute(const OktEventRecord* event, int16_t item) override;

  protected:
    void Prepare(OktMenuHandle menu) override;
};

// ---- Numeric rules of the menus

// The rotation menu's previous (next false) or next quarter turn from a
// view angle (16.16 radians), in radians: an angle already on a quarter
// turn moves by a whole one.
double rotation_quarter_turn(OktFixed angle, bool next);
// A view angle in radians as the document keeps it: trunc(65536 x a + 0.5).
OktFixed rotation_angle_fixed(double radians);
// The brush menu's larger (at most 750) or smaller (at least 1) radius; a
// step that is not finite or not above 0 counts as 1.
float brush_menu_size(float radius, float step, bool larger);

// The menu object for tool number `tool`, or null when the tool has none.
std::unique_ptr<CContextMenu> make_tool_context_menu(int16_t tool);

// ---- The holders

// A document window's holder: one click.
struct ContextMenuHolder {
    std::unique_ptr<CContextMenu> menu;
    uint16_t last_item = 0;

    // Makes the tool's menu object when there is none, then runs the menu.
    void Run(const OktEventRecord* event, int16_t tool);
    // Deletes the menu object and forgets it.
    void Release();
};

std::unique_ptr<ContextMenuHolder> new_context_menu_holder();

// A list palette's holder: one click on a row.
// The menus act on the front document's current floater or channel; the
// row's object is only recorded.
struct ListPaletteMenuHolder {
    std::unique_ptr<CContextMenu> menu;
    uint16_t last_item = 0;
    FloaterRecord* floater = nullptr; // the row's floater (layers list)
    ChannelNode* channel = nullptr;   // the row's channel node (mask list)
};

std::unique_ptr<ListPaletteMenuHolder> new_script_list_context_menu();
std::unique_ptr<ListPaletteMenuHolder> new_layers_list_context_menu(FloaterRecord* floater);
std::unique_ptr<ListPaletteMenuHolder> new_channel_list_context_menu(ChannelNode* node);
// Makes the kind's menu object when the holder has none, then runs the menu.
void show_list_palette_context_menu(ListPaletteMenuHolder* holder, const OktEventRecord* event, int16_t kind);
// The same for a press at `point`, local to the list's palette `window`.
void show_list_palette_context_menu_at(ListPaletteMenuHolder* holder, OktWindowRecord* window, OktPoint point,
                                       uint32_t ticks, uint16_t modifiers, int16_t kind);
// The menu object of list kind `kind`, or null.
std::unique_ptr<CContextMenu> make_list_palette_context_menu(ListPaletteMenuHolder* holder, int16_t kind);
// Deletes the holder's menu object and forgets it.
void free_list_palette_context_menu(ListPaletteMenuHolder* holder);
