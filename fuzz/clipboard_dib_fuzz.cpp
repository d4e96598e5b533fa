// fuzz/clipboard_dib_fuzz.cpp: the clipboard's bitmap reader over a BMP file
// made of the input, as another program would offer it. The bitmap is
// imported as it stands and redrawn as 24-bit rows, first for its size and
// then into a handle; the sizes must agree, the picture head must hold the
// checked width and height, and a picture taken as it stands must export and
// import again to the same block. Change notices run over it too.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/clipboard_exchange.h"
#include "shell/clipboard_exchange_dib.h"

namespace {

constexpr uint32_t kPict = OktFourCC("PICT");

uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// Imports in `format`: the block, or empty when nothing was taken.
std::vector<uint8_t> import_block(int32_t format)
{
    int32_t sized = 0;
    const uint8_t found = clipboard_import(format, nullptr, kPict, &sized);
    OktHandle h = OktNewHandle(0);
    fuzz_check(h != nullptr, "a handle");
    int32_t filled = 0;
    const uint8_t taken = clipboard_import(format, h, kPict, &filled);
    fuzz_check(found == taken && sized == filled, "the size asked first is the size filled");
    std::vector<uint8_t> block;
    if (!taken) {
        fuzz_check(filled == kClipNoData && OktGetHandleSize(h) == 0, "nothing taken leaves the handle");
    } else {
        fuzz_check(filled >= kClipPictureHeadSize + kDibHeaderSize && OktGetHandleSize(h) == filled,
                   "the handle holds the head and a bitmap");
        const auto* data = reinterpret_cast<const uint8_t*>(*h);
        block.assign(data, data + filled);
        DibInfo info;
        fuzz_check(read_dib_info(data + kClipPictureHeadSize, size_t(filled - kClipPictureHeadSize), &info),
                   "the bitmap behind the head reads back");
        fuzz_check(be16(data) == uint16_t(filled) && be16(data + 2) == 0 && be16(data + 4) == 0 &&
                       be16(data + 6) == info.rows() && be16(data + 8) == info.width,
                   "the head holds the size and the bounds");
        fuzz_check(info.width <= kClipMaxWidth && info.rows() <= kClipMaxHeight, "the bounds fit the head");
        if (format == kClipFormatBitmap)
            fuzz_check(filled == dib_rgb24_row_bytes(info.width) * info.rows() + 50 &&
                           dib_rgb24_row_bytes(info.width) <= 0xFFFF,
                       "redrawn rows of 24 bits that fit in 16 bits");
    }
    OktDisposeHandle(h);
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OktBackend& backend = OktCurrentBackend();
    backend.clipboard_write({{OktClipKind::Bitmap, std::vector<uint8_t>(data, data + size)}});
    const std::vector<uint8_t> as_it_stands = import_block(kClipFormatDib);
    const std::vector<uint8_t> redrawn = import_block(kClipFormatBitmap);
    const int16_t changes = scrap_info.change_count;
    clipboard_changed(kClipFormatDib);
    clipboard_changed(kClipFormatBitmap);
    fuzz_check(scrap_info.change_count == int16_t(changes + !as_it_stands.empty() + !redrawn.empty()),
               "a change counts once for each format that takes the bitmap");
    if (!as_it_stands.empty()) {
        int32_t exported = int32_t(as_it_stands.size());
        fuzz_check(clipboard_export(kPict, as_it_stands.data(), &exported) == 1, "a taken picture exports");
        fuzz_check(import_block(kClipFormatDib) == as_it_stands, "an exported picture imports the same");
    }
    backend.clipboard_write({});
    return 0;
}
