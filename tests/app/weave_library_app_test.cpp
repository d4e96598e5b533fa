// The weave library as a painter meets it, on a new 300 x 200 white picture:
// the preferences file beside the program holds one weave, "Red Twill" (a
// flat 2 + 1 twill of red warp over white weft) with its icon, so the program
// starts with it chosen. Record Script, Effects > Fill with the fourth
// source (the weave), Stop Recording: the canvas shows the twill cell by
// cell as the weave's own tie-up predicts it (here, not from the program),
// and the recording names the weave under the preferences file's recorded
// name. Undo takes the fill away; Playback Script of the recording chooses
// the weave again and lays the same twill.
#include "tests/app/fill_flip_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_resources.h"

namespace program_test {
namespace {

class WeaveLibraryApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Dialog 222 (420 x 232) and its fourth source button, the weave.
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    static constexpr OktRect kWeaveSource{88, 200, 108, 404};
    // The weave: cells of 3 x 3 pixels; warp thread c lies on top of weft
    // thread r where (c - r) mod 8 is 0, 1 or 3 (treadle 1 raises shafts 1,
    // 2 and 4, each next treadle the same shafts one further).
    static constexpr int kCell = 3;
    static bool warp_on_top(int x, int y)
    {
        const int step = ((x / kCell - y / kCell) % 8 + 8) % 8;
        return step == 0 || step == 1 || step == 3;
    }
    static constexpr const char* kWeaveName = "Red Twill";

    static void put16(std::vector<uint8_t>& b, size_t at, int value)
    {
        b[at] = uint8_t(value >> 8);
        b[at + 1] = uint8_t(value);
    }
    static void put32(std::vector<uint8_t>& b, size_t at, uint32_t value)
    {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(value >> (24 - 8 * k));
    }
    static void put_text(std::vector<uint8_t>& b, size_t at, const char* text)
    {
        std::memcpy(b.data() + at, text, std::strlen(text));
    }
    // The stored 'WEAV' (6,420 bytes, big-endian) of the red twill.
    static std::vector<uint8_t> red_twill()
    {
        std::vector<uint8_t> b(6420, 0);
        const int head[6] = {1, 3, 2, 1, 2, 1}; // flat, kept 3, warp 2 + 1, weft 2 + 1
        for (int k = 0; k < 6; ++k)
            put16(b, size_t(2 * k), head[k]);
        put_text(b, 12, "1-8 -> 400");
        put_text(b, 1036, "R -> 400");
        put_text(b, 2060, "1-8 -> 400");
        put_text(b, 3084, "W -> 400");
        put16(b, 4108, 8);
        put16(b, 4110, 8);
        for (int treadle = 0; treadle < 8; ++treadle)
            for (int shaft : {0, 1, 3})
                b[4112 + size_t(treadle) * 32 + size_t((shaft + treadle) % 8)] = 1;
        put32(b, 5136, 0x80808080);
        put_text(b, 5140, ".KWROYLGCBPM");
        const uint32_t colors[] = {0x000000, 0xFFFFFF, 0xFF0000};
        for (size_t k = 0; k < 3; ++k)
            put32(b, 5396 + 4 * k, colors[k]);
        return b;
    }
    // The weave and a grey 30 x 30 icon (bounds, then pixels, big-endian) in
    // the preferences file beside the program.
    void write_weave_library()
    {
        write_new_document_prefs(kWidth, kHeight, 0xFFFFFF);
        const std::string path = resources() + "/Lumarti8 Prefs.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0) << path;
        std::vector<uint8_t> icon(8 + 30 * 30 * 4, 0x80);
        for (int k = 0; k < 4; ++k)
            put16(icon, size_t(2 * k), k < 2 ? 0 : 30);
        uint8_t name[32] = {uint8_t(std::strlen(kWeaveName))};
        std::memcpy(name + 1, kWeaveName, name[0]);
        for (const auto& [type, bytes] :
             {std::pair{OktFourCC("WEAV"), red_twill()}, std::pair{OktFourCC("QWWI"), icon}}) {
            OktHandle h = OktNewHandle(int32_t(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            OktAddResource(h, type, 1024, name);
            OktWriteResource(h);
        }
        OktCloseResFile(file);
    }
    // Cells of the canvas that show the wrong thread on top: red where the
    // warp lies on top, white where the weft does.
    int wrong_cells(const ScreenRect& canvas)
    {
        const Shot s = part(settled(), canvas);
        int wrong = 0;
        for (int y = 1; y < kHeight; y += kCell)
            for (int x = 1; x < kWidth; x += kCell) {
                const uint32_t p = uint32_t(s.at(canvas.left + x, canvas.top + y));
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                const bool red = r > 200 && g < 60 && b<60, white = r> 200 && g > 200 && b > 200;
                wrong += (warp_on_top(x, y) ? red : white) ? 0 : 1;
            }
        return wrong;
    }
    // The weaving record of the weave under the preferences file's recorded name.
    static std::vector<uint8_t> weaving_record()
    {
        std::vector<uint8_t> payload;
        for (const std::string name : {"Lumarti8 Gradations", kWeaveName}) {
            payload.push_back(uint8_t(name.size()));
            payload.insert(payload.end(), name.begin(), name.end());
            if (payload.size() % 2 != 0)
                payload.push_back(0);
        }
        std::vector<uint8_t> out = {0, 108, 0, 0, 0, 0, 0, uint8_t(8 + payload.size())};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    // Effects > Fill with the weave, confirmed; false when the dialog did not show or go.
    bool fill_with_weave()
    {
        if (!effects_item(kFill))
            return false;
        std::optional<OktPoint> dialog;
        if (!wait_until(
                [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); },
                10))
            return false;
        settled();
        press_at(dialog->h + kWeaveSource.left + 8, dialog->v + (kWeaveSource.top + kWeaveSource.bottom) / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        key(frame_, XK_Return);
        return wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight); }, 10);
    }
};

TEST_F(WeaveLibraryApp, TheLibrarysWeaveFillsTheCanvasAndARecordingReplaysIt)
{
    ASSERT_NO_FATAL_FAILURE(write_weave_library());
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const Shot opened = part(settled(), canvas);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(fill_with_weave()) << "the Fill dialog did not show and go";
    ASSERT_TRUE(wait_until([&] { return wrong_cells(canvas) == 0; }, 10))
        << wrong_cells(canvas) << " cells show the wrong thread on top\n"
        << read_text(log_);
    Shot woven;
    ASSERT_TRUE(settle_canvas(canvas, &woven)) << "the woven canvas did not settle";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Stop Recording";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    type_text(frame_, "woven");
    key(frame_, XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(some_file_holds(weaving_record())) << "the recording does not name the weave";

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, opened)) << "Undo did not take the fill away";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(canvas_shows(canvas, woven)) << "the replayed recording did not weave the same canvas";
}

} // namespace
} // namespace program_test
