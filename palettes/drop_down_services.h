// palettes/drop_down_services.h: the drop-down slider of the edit-text
// fields, until the drop-down controls exist.
//
// The real control opens a slider below its field; this one opens nothing
// and tells the user that the drop-down is not available. It keeps the
// slider control it was made for (not owned). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shell/dialog_slider.h"

class CDropDownSliderControl {
  public:
    explicit CDropDownSliderControl(DialogSlider* slider) : slider_(slider) {}

    // Would open the slider at the global point; reports "not available".
    void Open(OktPoint global);

    DialogSlider* slider() const { return slider_; }

  private:
    DialogSlider* slider_; // the edit text's, disposed by it
};
