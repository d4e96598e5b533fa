// fileio/printing_preview.cpp: the preview of the Printable Colors dialog.
#include "fileio/printable_colors.h"
#include "fileio/printing.h"
#include "platform/okt_cursors.h"
#include "raster/picture.h"
#include "shell/effect_preview.h"

void printable_colors_preview_draw(OktDialogRecord* /*dialog*/, int16_t item)
{
    if (item != kPrintableColorsPreviewItem)
        return;
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    // Supplies both the layer and the rectangle that printable_colors_apply works on, so it has to
    // come first; the preview is drawn last, with the normal cursor back.
    effect_preview_visible_rect(&layer, &visible);
    (void)printable_colors_apply(layer, visible, 0, 1);
    OktInitCursor();
    effect_preview_draw();
}
