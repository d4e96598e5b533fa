// shell/res_file_scope.h: the current resource file, given back on every way
// out of a scope. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "shell/main_event_loop.h"

class ResFileScope {
  public:
    ResFileScope() : saved_(OktCurResFile()) {}
    // Makes `use` current for the scope's life (-1: keeps the current one).
    explicit ResFileScope(int16_t use) : ResFileScope()
    {
        if (use != -1)
            OktUseResFile(use);
    }
    ~ResFileScope() { OktUseResFile(saved_); }
    ResFileScope(const ResFileScope&) = delete;
    ResFileScope& operator=(const ResFileScope&) = delete;
    // A file closed inside the scope cannot be made current again: the
    // program's own resources are, instead.
    void forget_if(int16_t closed)
    {
        if (saved_ == closed)
            saved_ = app_res_file;
    }

  private:
    int16_t saved_;
};
