/*
 * Decides at start-up whether the program may go on. The globals are filled and bound first, then
 * the depth and the free heap are tested, and the framework's start-up is finished only when all
 * of these pass. The first failure gives a code, which is mapped to a string and shown in an error
 * box.
 */
#include "shell/display_check.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/byteorder_services.h"
#include "shell/clipboard_exchange.h"

namespace {

constexpr int kDisplayTitleMaxCharacters = 82;

// String `id` of the resource chain as a counted string of at most `most`
// characters (empty when missing).
void display_load_string(int16_t id, int most, uint8_t* out)
{
    out[0] = 0;
    const OktHandle h = OktGetString(id);
    if (!h || !*h || OktGetHandleSize(h) < 1)
        return;
    const auto* stored = reinterpret_cast<const uint8_t*>(*h);
    // The smallest of three limits wins, so neither the handle nor the caller's buffer is overrun:
    // a length byte of 200 in a 101-byte handle with `most` 82 copies 82 characters.
    const int length = std::min({int(stored[0]), OktGetHandleSize(h) - 1, most});
    out[0] = uint8_t(length);
    std::memcpy(out + 1, stored + 1, size_t(length));
}

void display_show_refusal(int16_t code)
{
    uint8_t title[256];
    uint8_t text[256];
    display_load_string(kDisplayErrorTitleString, kDisplayTitleMaxCharacters, title);
    display_load_string(display_error_string(code), 255, text);
    show_system_error_box(title, text);
}

} // namespace

DisplayCaps frame_display_caps()
{
    // The layer draws every window into one 32-bit direct framebuffer
    // (okt_screen.h), whatever the display behind it: one plane, no palette.
    return DisplayCaps{1, 32, 0};
}

int16_t display_depth_refusal(const DisplayCaps& caps)
{
    const int16_t bits = int16_t(caps.planes * caps.bits_per_pixel);
    // One plane of 32 bits passes, as does 8 bits with a palette; 8 bits without one gives
    // kDisplayEightBitsNoPalette, and 4 bits kDisplayTooFewColours.
    const bool acceptable = (caps.planes == 1 && bits == 16) || bits >= 15 ||
                            (bits == 8 && (caps.raster_caps & kRasterCapsPalette) != 0);
    if (acceptable)
        return 0;
    return bits == 8 ? kDisplayEightBitsNoPalette : kDisplayTooFewColours;
}

int16_t display_error_string(int16_t code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
        return int16_t(kDisplayErrorFirstString - 1 + code);
    case kDisplayTooFewColours:
    case kDisplayEightBitsNoPalette:
    case kDisplayTooLittleMemory:
        // Code 101 gives 2052 + 101 - 100 = 2053.
        return int16_t(2052 + code - kDisplayTooFewColours);
    default:
        return 2056;
    }
}

void fill_system_globals(OktSystemGlobals& record)
{
    record = OktSystemGlobals{};
    record.globals[kOktScrapInfoGlobal] = &scrap_info;
}

int32_t check_display()
{
    OktSystemGlobals record;
    fill_system_globals(record);
    int16_t code = OktBindSystemGlobals(&record);
    if (code == 0) {
        code = display_depth_refusal(frame_display_caps());
        if (code == 0) {
            // This return skips the error box below, so a zero from OktFinishStartup stops
            // start-up with no message from here.
            if (OktFreeMem() >= kDisplayCheckMinFreeMemory)
                return uint16_t(OktFinishStartup()) != 0 ? 1 : 0;
            code = kDisplayTooLittleMemory;
        }
    }
    display_show_refusal(code);
    return 0;
}

void* startup_pass_through(void* pointer, int32_t)
{
    return pointer;
}

void startup_no_op(int32_t) {}

void install_framework_hooks(OktStartupRecord& record)
{
    record.passThrough = startup_pass_through;
    record.noOp = startup_no_op;
}

void clear_framework_hooks(OktStartupRecord& record)
{
    if (record.passThrough)
        record.passThrough = nullptr;
    if (record.noOp)
        record.noOp = nullptr;
}
