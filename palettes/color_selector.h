// palettes/color_selector.h: the colour swatches of the palettes. Each is a
// drop-down selector over the current colour set and a palette buddy of the
// hosted area it lives in; choosing a cell gives its colour to what the
// selector stands for. The cells are the colour set's entries, not cell
// objects, and the selector id stays 1, so no geometry is stored.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/drop_down_list.h"
#include "palettes/palette_buddy.h"

class CColorSelector : public CDropDownListControl, public CPalettedBuddy {
  public:
    CColorSelector();

    void Idle(OktEventRecord* event) override;
    void SyncSelection() override;
    void DrawCellContents(bool selected, const OktRect& rect, OktPoint cell) override;
    void UpdateCells() override;
    void InitMetrics() override;
    virtual void SetColor(uint32_t color);

    // Pops the colour list up under the area.
    bool Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
               uint16_t modifiers) override;
    // Records the rectangle as the box and draws the swatch.
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    // True, without a name.
    bool ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name) override;
    using CDropDownListControl::Click;
    using CDropDownListControl::Draw;

    uint32_t color() const { return color_; }

  protected:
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
void delete_main_color_selector();

// The text colour (state 384).
class CTextColorSelector : public CColorSelector {
  public:
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;
};

// What a selector of one stored colour shows and sets, and the state whose
// objects it redraws after a choice.
struct StoredColorTarget {
    uint32_t (*color)();
    void (*set)(uint32_t color);
    int16_t state;
};

// A selector of one stored colour: the shape and grid colours.
class CStoredColorSelector : public CColorSelector {
  public:
    explicit CStoredColorSelector(const StoredColorTarget& target) : target_(target) {}
    void SyncSelection() override;
    void Draw(OktWindowRecord* window, const OktRect& rect) override;
    using CColorSelector::Draw;

  private:
    StoredColorTarget target_;
};

// States 373, 374, 377, 378, 388 and 389.
class CShapeStrokeColorSelector : public CStoredColorSelector {
  public:
    CShapeStrokeColorSelector();
};
class CShapeFillColorSelector : public CStoredColorSelector {
  public:
    CShapeFillColorSelector();
};
class CShapeDefaultStrokeColorSelector : public CStoredColorSelector {
  public:
    CShapeDefaultStrokeColorSelector();
};
class CShapeDefaultFillColorSelector : public CStoredColorSelector {
  public:
    CShapeDefaultFillColorSelector();
};
class CGridVerticalColorSelector : public CStoredColorSelector {
  public:
    CGridVerticalColorSelector();
};
class CGridHorizontalColorSelector : public CStoredColorSelector {
  public:
    CGridHorizontalColorSelector();
};
