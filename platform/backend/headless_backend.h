// platform/backend/headless_backend.h: the display backend without a display.
//
// The screen is only the layer's framebuffer; nothing is presented. Raw
// input is what tests post (okt_headless.h); the cursor, the bell, the title
// and the clipboard are recorded so tests can check them.
#pragma once
#include <deque>
#include <map>

#include "platform/okt_backend.h"

class OktHeadlessBackend final : public OktBackend {
  public:
    explicit OktHeadlessBackend(OktPoint size);

    const char* name() const override { return "headless"; }
    OktPoint screen_size() const override { return size_; }
    void present(const uint32_t* pixels, int32_t row_words, const OktRect& dirty) override;
    void wait_input(int32_t timeout_ms, std::vector<OktRawInput>& out) override;
    void set_cursor(const OktCursor* cursor, int16_t id) override;
    void bell() override { ++beeps_; }
    void set_title(const std::string& title) override { title_ = title; }
    bool clipboard_read(OktClipKind kind, std::vector<uint8_t>& data) override;
    void clipboard_write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items) override;

    // Queues raw input for the layer to take.
    void post(OktRawInput input) { input_.push_back(std::move(input)); }
    bool has_input() const { return !input_.empty(); }
    void clear_input() { input_.clear(); }
    int32_t beep_count() const { return beeps_; }
    int16_t cursor_id() const { return cursor_id_; }
    bool cursor_hidden() const { return cursor_hidden_; }
    const std::string& title() const { return title_; }
    int32_t present_count() const { return presents_; }

  private:
    OktPoint size_;
    std::deque<OktRawInput> input_;
    std::map<OktClipKind, std::vector<uint8_t>> clipboard_;
    std::string title_;
    int32_t beeps_ = 0;
    int32_t presents_ = 0;
    int16_t cursor_id_ = 0;
    bool cursor_hidden_ = false;
};

// The current backend when it is the headless one, else null.
OktHeadlessBackend* OktCurrentHeadlessBackend();
