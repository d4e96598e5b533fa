/*
 * Stands in for a display by keeping in memory what a real one would show or receive. Posted
 * inputs wait in a queue until the wait call moves them out in order, while presents, cursor
 * changes and clipboard writes just update fields that can be read back. The screen size is
 * settled once, at construction: the caller's, else the environment's, else the default.
 */
#include "platform/backend/headless_backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Vertical comes first: 1024 high, 1280 wide.
constexpr OktPoint kDefaultScreen{1024, 1280};

// "WxH" from the environment, or the default.
OktPoint configured_size()
{
    const char* text = std::getenv("LUMARTI_HEADLESS_SCREEN");
    int width = 0, height = 0;
    // Catches text after the height: "800x600" converts two fields and is accepted, "800x600a"
    // converts three and gives the default.
    char tail = 0;
    if (!text || std::sscanf(text, "%dx%d%c", &width, &height, &tail) != 2)
        return kDefaultScreen;
    if (width < 1 || height < 1 || width > 8191 || height > 32767)
        return kDefaultScreen;
    return OktPoint{int16_t(height), int16_t(width)};
}

} // namespace

OktHeadlessBackend::OktHeadlessBackend(OktPoint size)
    : size_(size.v > 0 && size.h > 0 ? size : configured_size())
{
}

void OktHeadlessBackend::present(const uint32_t*, int32_t, const OktRect&)
{
    ++presents_;
}

void OktHeadlessBackend::wait_input(int32_t timeout_ms, std::vector<OktRawInput>& out)
{
    // Nothing but a test can post input, so an empty queue waits out its
    // time: the layer keeps real time headless too.
    if (input_.empty() && timeout_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    while (!input_.empty()) {
        out.push_back(std::move(input_.front()));
        input_.pop_front();
    }
}

void OktHeadlessBackend::set_cursor(const OktCursor* cursor, int16_t id)
{
    // Hiding the cursor keeps the last id.
    cursor_hidden_ = cursor == nullptr;
    if (cursor)
        cursor_id_ = id;
}

bool OktHeadlessBackend::clipboard_read(OktClipKind kind, std::vector<uint8_t>& data)
{
    // A kind that is not held leaves `data` as it was; one held with no bytes still answers true.
    const auto it = clipboard_.find(kind);
    if (it == clipboard_.end())
        return false;
    data = it->second;
    return true;
}

void OktHeadlessBackend::clipboard_write(
    const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items)
{
    // Kinds from an earlier write must not outlive this one. A kind listed twice keeps its last
    // data.
    clipboard_.clear();
    for (const auto& [kind, data] : items)
        clipboard_[kind] = data;
}

OktHeadlessBackend* OktCurrentHeadlessBackend()
{
    return dynamic_cast<OktHeadlessBackend*>(&OktCurrentBackend());
}

std::unique_ptr<OktBackend> OktMakeHeadlessBackend(OktPoint size)
{
    return std::make_unique<OktHeadlessBackend>(size);
}
