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
