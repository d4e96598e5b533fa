// tests/support/null_backend.h: a display backend that shows nothing and
// receives nothing, for tests that need a backend other than the headless
// one. Tests derive from it and override the calls they watch.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_backend.h"

class NullBackend : public OktBackend {
  public:
    explicit NullBackend(const char* name, OktPoint size = OktPoint{16, 16}) : name_(name), size_(size) {}

    const char* name() const override { return name_; }
    OktPoint screen_size() const override { return size_; }
    void present(const uint32_t*, int32_t, const OktRect&) override {}
    void wait_input(int32_t, std::vector<OktRawInput>&) override {}
    void wake() override {}
    void set_cursor(const OktCursor*, int16_t) override {}
    void bell() override {}
    void set_title(const std::string&) override {}
    bool clipboard_read(OktClipKind, std::vector<uint8_t>&) override { return false; }
    void clipboard_write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>&) override {}

  private:
    const char* name_;
    OktPoint size_;
};
