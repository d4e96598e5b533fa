// fuzz/pixmap_text_fuzz.cpp: the text form of pixel maps read from the input.
// A map the reader accepts must hold exactly the pixels its bounds describe,
// and writing it out and reading that back must give the same block.
//
// Input: the text.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "raster/pixmap.h"
#include "toolkit/qz_strstream.h"

namespace {

struct MapDeleter {
    void operator()(char** map) const { OktDisposeHandle(map); }
};
using Map = std::unique_ptr<char*, MapDeleter>;

// The map's block, or nothing for no map.
std::vector<char> block_of(PixelMapHandle map)
{
    if (map == nullptr)
        return {};
    return std::vector<char>(*map, *map + OktGetHandleSize(map));
}

void check_map(PixelMapHandle map)
{
    OktRect bounds;
    pixmap_get_bounds(map, &bounds);
    const int64_t pixels = int64_t(bounds.bottom - bounds.top) * (bounds.right - bounds.left);
    fuzz_check(bounds.bottom >= bounds.top && bounds.right >= bounds.left, "the bounds are not negative");
    fuzz_check(OktGetHandleSize(map) == 8 + 4 * pixels, "the block holds exactly the pixels of the bounds");

    TQZstrstream written;
    pixmap_write_text(map, written);
    const int32_t length = written.Position();
    written.Seek(0, 0);
    std::vector<char> text(static_cast<size_t>(length));
    written.Read(text.data(), length);
    TQZstrstream again(text.data(), length, kQZStreamRead);
    const Map copy(pixmap_read_text(again));
    fuzz_check(copy != nullptr && block_of(copy.get()) == block_of(map),
               "the written text reads back the same map");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the text shows; the stream only reads it.
    std::vector<char> text(data, data + size);
    std::unique_ptr<TQZiostream> in;
    if (text.empty())
        in = std::make_unique<TQZstrstream>("");
    else
        in = std::make_unique<TQZstrstream>(text.data(), int32_t(text.size()), kQZStreamRead);
    const Map map(pixmap_read_text(*in));
    if (map != nullptr)
        check_map(map.get());
    return 0;
}
