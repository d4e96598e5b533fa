// shell/view_navigation_internal.h: what the view navigation's files share.
#pragma once
#include "platform/okt_quickdraw.h"

// Makes `port` current for the scope's life and restores the port that was.
class ViewPortScope {
  public:
    explicit ViewPortScope(OktPort* port)
    {
        OktGetPort(&saved_);
        OktSetPort(port);
    }
    ~ViewPortScope() { OktSetPort(saved_); }
    ViewPortScope(const ViewPortScope&) = delete;
    ViewPortScope& operator=(const ViewPortScope&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// ---- the chrome's buttons (window-local, `port` the window's port rectangle)

enum class NavRightButton { TracingPaper, Grid, OutputPreview, Impasto, KeyPicture, None };
// Bottom-left button `index` (0 the display-mode button, 1 the navigator).
OktRect nav_bottom_button(const OktRect& port, int index);
// The right-hand column's button under `local`.
NavRightButton nav_right_button_at(const OktRect& port, OktPoint local);
