// brush/paintprocs_services.h: what the paint-method chains call in
// subsystems that are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable:
// - wet-paint cells: no layer can have them yet (ensure_digital_wet reports
//   them not available), so no row carries a DigitalWet and the digital-wet
//   routines that need one paint nothing.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// ---- Wet-paint cells

// The wet-paint cells of a layer or the canvas: per pixel an amount, a wet
// bit and the colour the pixel had when it became wet. None can be made yet.
class DigitalWet {
  public:
    uint8_t GetAmount(int32_t x, int32_t y) const;
    bool IsWet(int32_t x, int32_t y) const;
    void SetColor(int32_t x, int32_t y, uint32_t color);
    uint32_t GetCell(int32_t x, int32_t y) const;
    void SetAmount(int32_t x, int32_t y, uint8_t amount);
    void MarkWet(int32_t x, int32_t y);

  private:
    DigitalWet() = default; // not available yet
};
