// tests/app/shape_dialog_fixture.h: the Layers list program with the dialogs
// a shape's row opens: a dialog is found on the frame by the size of its
// content, the frame's pixels are read as they stand, and a double click on a row opens the shape attributes
// dialog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tests/app/dialog_fixture.h"
#include "tests/app/layers_list_fixture.h"

namespace layers_list_app {

class ShapeDialogProgram : public LayersListProgram {
  protected:
    static constexpr int kAttributesWidth = 460, kAttributesHeight = 356;

    // The frame's pixels now.
    std::function<uint32_t(int, int)> seen()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int width = attributes.width;
        auto p = std::make_shared<std::vector<unsigned long>>(pixels(frame_, 0, 0, width, attributes.height));
        return [p, width](int x, int y) {
            return uint32_t((*p)[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF);
        };
    }
    // The content top-left of a dialog of w x h on the frame, when one shows.
    std::optional<OktPoint> dialog_of(int w, int h)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        dialog_screen::Shot shot{attributes.width, attributes.height, {}};
        for (unsigned long v : pixels(frame_, 0, 0, attributes.width, attributes.height))
            shot.pixels.push_back(uint32_t(v));
        return dialog_screen::find_dialog_of_size(shot, w, h);
    }
    // A double click on the top row's name, then the shape attributes
    // dialog once it shows.
    std::optional<OktPoint> open_attributes_by_row()
    {
        const Rect row = row_rect(0);
        click(frame_, row.left + 110, row.top + row.height / 2, 2);
        std::optional<OktPoint> at;
        wait_until([&] { return (at = dialog_of(kAttributesWidth, kAttributesHeight)).has_value(); }, 10);
        return at;
    }
};

} // namespace layers_list_app
