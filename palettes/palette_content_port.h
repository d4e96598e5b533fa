// palettes/palette_content_port.h: drawing into a palette's window and
// putting the port back afterwards.
//
// The palette code draws, clips and invalidates in its window from callers
// that have their own port current (broadcasts, the idle pass, tracking
// loops); a scope puts back the port that was current and the window's clip
// and colour on every way out. The window must outlive the scope: none is
// held across a call that may run a command. User-interface thread only.
#pragma once
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_types.h"

struct OktWindowRecord;

class PalettePortScope {
  public:
    // Makes `window` the current port (nothing when null) and remembers its
    // clip and foreground colour; with `clip`, clips the port to it.
    explicit PalettePortScope(OktWindowRecord* window, const OktRect* clip = nullptr);
    ~PalettePortScope();
    PalettePortScope(const PalettePortScope&) = delete;
    PalettePortScope& operator=(const PalettePortScope&) = delete;

  private:
    OktPort* saved_port_ = nullptr;
    OktPort* port_ = nullptr;
    OktRegion* saved_clip_ = nullptr;
    OktRGBColor saved_fore_{};
};

// Invalidates `rect` in the window, for its next update; nothing for a null window.
void palette_invalidate_rect(OktWindowRecord* window, const OktRect& rect);
