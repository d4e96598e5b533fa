// A new document window as the user sees it: File > New through its dialog
// under the X server, the frame's picture compared with the golden picture
// kept beside this file, then the window closed and the program quit.
//
// LUMARTI_UPDATE_GOLDEN=1 writes the picture as the new golden one instead.
#include <cstdlib>

#include "tests/app/program_fixture.h"

namespace program_test {

namespace {

// A picture as runs of equal pixels: width and height (32-bit each), then
// runs of a 16-bit count and the three colour bytes. New documents are
// mostly flat, so the file stays small.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    std::vector<uint8_t> encode() const
    {
        std::vector<uint8_t> out;
        const auto put32 = [&](uint32_t v) {
            for (int i = 3; i >= 0; --i)
                out.push_back(uint8_t(v >> (8 * i)));
        };
        put32(uint32_t(width));
        put32(uint32_t(height));
        for (size_t i = 0; i < pixels.size();) {
            size_t run = 1;
            while (i + run < pixels.size() && run < 0xFFFF && pixels[i + run] == pixels[i])
                ++run;
            out.push_back(uint8_t(run >> 8));
            out.push_back(uint8_t(run));
            out.push_back(uint8_t(pixels[i] >> 16));
            out.push_back(uint8_t(pixels[i] >> 8));
            out.push_back(uint8_t(pixels[i]));
            i += run;
        }
        return out;
    }
    static bool decode(const std::vector<uint8_t>& in, Picture* out)
    {
        if (in.size() < 8)
            return false;
        const auto get32 = [&](size_t at) {
            return uint32_t(in[at]) << 24 | uint32_t(in[at + 1]) << 16 | uint32_t(in[at + 2]) << 8 |
                   in[at + 3];
        };
        out->width = int(get32(0));
        out->height = int(get32(4));
        out->pixels.clear();
        for (size_t at = 8; at + 5 <= in.size(); at += 5) {
            const size_t run = size_t(in[at]) << 8 | in[at + 1];
            const uint32_t pixel = uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 8 | in[at + 4];
            out->pixels.insert(out->pixels.end(), run, pixel);
        }
        return out->pixels.size() == size_t(out->width) * size_t(out->height);
    }
};

class DocumentWindowProgram : public ProgramTest {
  protected:
    Picture capture(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        Picture p;
        p.width = attributes.width;
        p.height = attributes.height;
        for (unsigned long v : pixels(frame, 0, 0, p.width, p.height))
            p.pixels.push_back(uint32_t(v) & 0xFFFFFF);
        return p;
    }
    // The frame's picture once it has stopped changing for a moment.
    Picture settled(Window frame)
    {
        Picture last = capture(frame);
        for (int tries = 0; tries < 50; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            Picture now = capture(frame);
            if (now.pixels == last.pixels)
                return now;
            last = std::move(now);
        }
        return last;
    }
};

// Pixels whose colour differs by more than a little (fonts may be hinted
// apart by a step between machines).
size_t differing_pixels(const Picture& a, const Picture& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const uint32_t x = a.pixels[i], y = b.pixels[i];
        for (int shift : {0, 8, 16})
            if (std::abs(int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF)) > 48) {
                ++count;
                break;
            }
    }
    return count;
}

} // namespace

TEST_F(DocumentWindowProgram, FileNewShowsTheGoldenDocumentWindow)
{
    const std::string log = home_.path() + "/first.log";
    const pid_t pid = start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    const Picture empty = settled(frame);

    command_key(frame, XK_n); // the New dialog
    const Picture dialog = settled(frame);
    ASSERT_NE(dialog.pixels, empty.pixels) << "no dialog came up\n" << read_text(log);
    key(frame, XK_Return); // its settings as they stand
    const Picture shown = settled(frame);
    ASSERT_NE(shown.pixels, dialog.pixels) << read_text(log);
    ASSERT_NE(shown.pixels, empty.pixels) << "no document window\n" << read_text(log);

    const std::string golden = std::string(LUMARTI_GOLDEN_DIR) + "/new_document_window.rle";
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        const std::vector<uint8_t> bytes = shown.encode();
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture expected;
    ASSERT_TRUE(Picture::decode(stored, &expected)) << golden;
    ASSERT_EQ(expected.width, shown.width);
    ASSERT_EQ(expected.height, shown.height);
    // Text may be hinted a step apart on another machine; everything else
    // (the chrome, the canvas, the places) must be as it was.
    EXPECT_LT(differing_pixels(expected, shown), shown.pixels.size() / 200);

    // A new document has nothing to save: Close asks nothing.
    command_key(frame, XK_w);
    const Picture closed = settled(frame);
    EXPECT_EQ(differing_pixels(closed, empty), 0u);
    command_key(frame, XK_q);
    EXPECT_EQ(wait_exit(pid, 30), 0) << read_text(log);
}

} // namespace program_test
