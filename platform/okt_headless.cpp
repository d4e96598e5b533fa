/*
 * Builds raw input records for a test, hands them to the headless backend, and gives results back
 * as screen pixels, a BMP file or a beep count. The posting functions share raw() for the common
 * fields and post() for delivery, so the check for the right backend sits in one place. Nothing is
 * stored here; the backend is looked up afresh on each call.
 */
#include "platform/okt_headless.h"

#include <cerrno>
#include <utility>

#include "platform/backend/headless_backend.h"
#include "platform/okt_geometry.h"
#include "platform/okt_screen.h"
#include "platform/plat_atomic_write.h"

namespace {

bool post(OktRawInput input)
{
    OktHeadlessBackend* headless = OktCurrentHeadlessBackend();
    if (!headless)
        return false;
    headless->post(std::move(input));
    return true;
}

OktRawInput raw(OktRawInput::Kind kind, int16_t h = 0, int16_t v = 0)
{
    OktRawInput input;
    input.kind = kind;
    // OktPoint stores v before h, the reverse of the argument order here.
    input.where = OktPoint{v, h};
    return input;
}

void bmp_put16(std::vector<uint8_t>& out, uint32_t value)
{
    // Low byte first, as BMP wants; bits above the low 16 are dropped, so 0x12345 writes 45 23.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void bmp_put32(std::vector<uint8_t>& out, uint32_t value)
{
    bmp_put16(out, value & 0xFFFF);
    bmp_put16(out, value >> 16);
}

// Pixels per metre of a 96-dpi screen.
constexpr uint32_t kScreenPixelsPerMetre = 3780;

} // namespace

bool OktHeadlessPostMove(int16_t h, int16_t v)
{
    return post(raw(OktRawInput::Kind::PointerMove, h, v));
}

bool OktHeadlessPostMouse(int16_t h, int16_t v, uint8_t button, bool down)
{
    OktRawInput input = raw(OktRawInput::Kind::Button, h, v);
    input.button = button;
    input.down = down;
    return post(std::move(input));
}

bool OktHeadlessPostKey(uint8_t keycode, uint8_t character, uint16_t modifiers, bool down)
{
    // The position stays (0, 0); translate_key does not read it, so a posted key leaves the
    // pointer alone.
    OktRawInput input = raw(OktRawInput::Kind::Key);
    input.keycode = keycode;
    input.character = character;
    input.modifiers = modifiers;
    input.down = down;
    return post(std::move(input));
}

bool OktHeadlessPostWheel(int16_t h, int16_t v, int16_t delta)
{
    OktRawInput input = raw(OktRawInput::Kind::Wheel, h, v);
    input.wheel = delta;
    return post(std::move(input));
}

bool OktHeadlessPostDrop(int16_t h, int16_t v, const std::vector<std::string>& paths)
{
    OktRawInput input = raw(OktRawInput::Kind::Drop, h, v);
    input.paths = paths;
    return post(std::move(input));
}

bool OktHeadlessPostCloseRequest()
{
    return post(raw(OktRawInput::Kind::CloseRequest));
}

bool OktHeadlessPostActivate(bool active)
{
    OktRawInput input = raw(OktRawInput::Kind::Activate);
    // The focus state travels in down, the field OktTranslateInput passes to translate_activate.
    input.down = active;
    return post(std::move(input));
}

OktHeadlessPixels OktHeadlessScreenPixels()
{
    return OktHeadlessPixels{OktScreenPixels(), OktScreenRowWords(), OktScreenSize()};
}

int OktHeadlessSaveBMP(const std::string& path, const OktRect& rect)
{
    const OktRect screen = OktScreenBounds();
    OktRect area;
    // Cutting to the screen first keeps the row and column indexes below inside the screen's
    // pixels.
    if (!OktSectRect(&rect, &screen, &area))
        return EINVAL;
    const uint32_t width = uint32_t(area.right - area.left);
    const uint32_t height = uint32_t(area.bottom - area.top);
    // Rounds a row of 3-byte pixels up to a multiple of 4, as BMP requires: 5 pixels take 15
    // bytes, and (15 + 3) & ~3 gives 16.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    constexpr uint32_t kHeaderBytes = 14 + 40;
    std::vector<uint8_t> file;
    file.reserve(kHeaderBytes + size_t(rowBytes) * height);
    // File header, then the information header of a bottom-up 24-bit image.
    file.push_back('B');
    file.push_back('M');
    bmp_put32(file, kHeaderBytes + rowBytes * height);
    bmp_put32(file, 0);
    bmp_put32(file, kHeaderBytes);
    bmp_put32(file, 40);
    bmp_put32(file, width);
    bmp_put32(file, height);
    bmp_put16(file, 1);
    bmp_put16(file, 24);
    bmp_put32(file, 0); // no compression
    bmp_put32(file, rowBytes * height);
    bmp_put32(file, kScreenPixelsPerMetre);
    bmp_put32(file, kScreenPixelsPerMetre);
    bmp_put32(file, 0);
    bmp_put32(file, 0);
    const uint32_t* pixels = OktScreenPixels();
    const int32_t rowWords = OktScreenRowWords();
    // The positive height in the header means bottom-up, so the last row goes out first.
    for (int32_t v = area.bottom - 1; v >= area.top; --v) {
        const uint32_t* row = pixels + size_t(v) * size_t(rowWords);
        for (int32_t h = area.left; h < area.right; ++h) {
            const uint32_t p = row[h];
            // Bytes go out blue, green, red; bits 24-31 have no place in a 24-bit image.
            file.push_back(uint8_t(p));
            file.push_back(uint8_t(p >> 8));
            file.push_back(uint8_t(p >> 16));
        }
        // Pads the row with zeros to rowBytes, one byte for a width of 5.
        file.resize(file.size() + (rowBytes - width * 3), 0);
    }
    return plat_atomic_write(path, file.data(), file.size());
}

int32_t OktHeadlessBeepCount()
{
    const OktHeadlessBackend* headless = OktCurrentHeadlessBackend();
    return headless ? headless->beep_count() : 0;
}
