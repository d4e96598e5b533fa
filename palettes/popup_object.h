// palettes/popup_object.h: a pop-up menu field (type 9): a themed combo box
// showing the current item's text; choosing an item sends its command.
#pragma once
#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"

class popup_object : public palette_obj {
  public:
    popup_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                 const OktRect* rect, const uint8_t* label);

    // The menu it pops up (not owned), or null.
    OktMenuHandle Menu() const { return menu_; }
    void SetMenu(OktMenuHandle menu) { menu_ = menu; }

  private:
    OktMenuHandle menu_ = nullptr;
};
