// palettes/popup_object.h: the pop-up menu field of a palette (type 9).
//
// A themed combo box showing the current item's text, with an optional
// label at its left; choosing an item stores it and sends the object's
// command. The menu and the current item live in a dialog-kit pop-up
// binding whose variable is the object's own current item (1-based, 0 none).
// Stored payload: 220 bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"
#include "shell/popup_binding.h"

class popup_object : public palette_obj {
  public:
    explicit popup_object(PaletteReadCursor& cursor);
    explicit popup_object(const PaletteLayerSource& source);
    // The state handler runs for a copy whatever its handler word; the copy
    // fetches a menu of its own, so each frees only its own.
    popup_object(const popup_object& other);
    ~popup_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    void FitToContent() override;
    void Resize(int16_t dh, int16_t dv) override;
    bool HasIndexValue() override { return true; }
    bool HasTextValue() override { return true; }
    int16_t GetIndexValue() override { return int16_t(current_item - 1); }
    void GetText(uint8_t* out) override;
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetOwner(PaletteRecord* new_owner) override;

    // The menu the field pops up, or null.
    OktMenuHandle Menu() const { return binding.menu; }

    static constexpr size_t kPayloadSize = 220;
    // The handler word that lets the state's handler set menu and item.
    static constexpr int16_t kStateHandlerWord = -1;

    PopupBinding binding{};
    int16_t current_item = 1;
    int16_t menu_id = 0; // as stored: 0 or less is no menu
    int16_t handler_word = 0;
    uint8_t label_flag = 0;
    uint8_t disabled = 0;
    CountedString63 text{}; // kept
    CountedString63 command_name{};
    CountedString63 state_name{};

  private:
    void SetUpBinding();
    // Lets the handler of the state choose the menu and the current item.
    void RunStateHandler();
};
