// shell/selection_size_dialog.h: dialog 150, which edits a rectangle by its
// top-left corner and either its size or its bottom-right corner.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

constexpr int16_t kSelectionSizeDialogId = 150;
constexpr int16_t kSelectionSizeAlertId = 140; // the rectangle leaves the image
constexpr int16_t kSelectionSizeMode = 0;      // items 5 and 6: height and width
constexpr int16_t kSelectionCornerMode = 1;    // items 5 and 6: bottom and right

// Runs the dialog on `rect` of the front document's image in `size_mode`.
// True with the new rectangle and mode stored when confirmed; false when
// cancelled, without a front document, or when the dialog cannot open.
bool selection_size_dialog(OktRect* rect, int16_t* size_mode);
