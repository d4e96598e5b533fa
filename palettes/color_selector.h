// palettes/color_selector.h: the colour swatches of the palettes. Each is a
// drop-down selector over the current colour set and a palette buddy of the
// hosted area it lives in; choosing a cell gives its colour to what the
// selector stands for. The cells are the colour set's entries, not cell
// objects, and the selector id stays 1, so no geometry is stored.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "color/color_services.h"
#include "palettes/drop_down_list.h"
#include "palettes/palette_buddy.h"

// Entry `index` of a colour set: false when the block does not hold the
// whole entry, or, for the name, when the name's offset and its terminating
// 0 do not lie inside the block.
bool color_set_entry_color(const ColorSetView& set, int32_t index, uint32_t* color);
bool color_set_entry_name(const ColorSetView& set, int32_t index, CountedString& name);

class CColorSelector : public CDropDownListControl, public CPalettedBuddy {
  public:
    CColorSelector();

    void Idle(OktEventRecord* event) override;
    void Activate(OktEventRecord* event) override;
    void SyncSelection() override;
    void DrawCellContents(bool selected, const OktRect& rect, OktPoint cell) override;
    void UpdateCells() override;
    void InitMetrics() override;
    virtual void SetColor(uint32_t color);

    bool Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
               uint16_t modifiers) override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    bool ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name) override;
    void MoveBy(int16_t dh, int16_t dv) override;
    using CDropDownListControl::Click;
    using CDropDownListControl::Draw;

    uint32_t color() const { return color_; }

  protected:
    // Draws the swatch in its colour value: the square and the button part.
    void DrawSwatch(OktWindowRecord* window, const OktRect& rect);
    // Clears the shown flag; true, with the colour taken, when the chosen
    // cell is an entry the set holds.
    bool TakeChosenColor();

  private:
    uint32_t color_ = 0;
};

// The fill selector's swatch (state 369): the current colour.
class CMainColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
// The one fill-selector swatch, made on first use; null when it cannot be made.
CMainColorSelector* main_color_selector();

// The text colour (state 384).
class CTextColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};

// The shape and grid colours: each shows one stored colour and sets it.
class CShapeStrokeColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
class CShapeFillColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
class CShapeDefaultStrokeColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
class CShapeDefaultFillColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
class CGridVerticalColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
class CGridHorizontalColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};
