// tests/app/file_fixture.h: files handed to the program and what the screen
// shows of them. Documents are written here by hand in the native format's
// simplest form; a document window's title and an alert's message are found
// on the screen by comparing its pixels with the same text drawn here by the
// platform layer (on the same background), at the place the window frame or
// the alert placement predicts.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>

#include <X11/XKBlib.h>

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_headless.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"
#include "platform/okt_windows_internal.h"
#include "tests/app/program_fixture.h"
#include "tests/support/dialog_resource_checks.h"
#include "tests/support/native_document_bytes.h"

namespace program_test {

// The File menu: its place in the bar, its separators and Save As.
constexpr size_t kFileMenu = 1;
const std::set<int> kFileSeparators = {6, 11, 16, 19, 23};
constexpr int kSaveAsItem = 9;

// The generic message alert ('ALRT' 6, its text the second item) and string
// list 1 that holds the messages.
constexpr int16_t kMessageAlert = 6;
constexpr size_t kMessageTextIndex = 1;
constexpr int16_t kMessagesList = 1;

// Pixels that no compression shrinks much (a linear congruential sequence).
inline std::vector<uint8_t> noise_document(int height, int width)
{
    uint32_t state = 12345;
    return raw_native_document(height, width, [&](int, int) {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    });
}

inline std::vector<uint8_t> file_bytes_at(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A rectangle of pixels, 0x00RRGGBB, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y * width + x)]; }
    bool empty() const { return rgb.empty(); }
};

// The colour most of the pixels have.
inline uint32_t commonest(const Pixels& p)
{
    std::map<uint32_t, size_t> counts;
    for (const uint32_t c : p.rgb)
        ++counts[c];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// What the platform layer draws here, on its own headless screen.
class ReferenceDrawing {
  public:
    ReferenceDrawing()
    {
        OktGetPort(&saved_);
        OktSetPort(nullptr);
    }
    ~ReferenceDrawing() { OktSetPort(saved_); }
    ReferenceDrawing(const ReferenceDrawing&) = delete;
    ReferenceDrawing& operator=(const ReferenceDrawing&) = delete;

    // A message as an alert's static text shows it: laid out and drawn by an
    // edit record in a box of the item's size, black on `background`.
    Pixels text_box(const std::string& text, const OktRect& item, uint32_t background)
    {
        const OktRect box{0, 0, int16_t(item.bottom - item.top), int16_t(item.right - item.left)};
        erase(box, background);
        if (OktEditRecord* te = OktTENew(&box, &box, kOktTEMultiLine)) {
            if (OktTESetText(text.data(), int32_t(text.size()), te))
                OktTEUpdate(&box, te);
            OktTEDispose(te);
        }
        return read(box);
    }

    // A window title as a document window's frame writes it, black on
    // `background`, cut to its ink.
    Pixels title(const std::string& text, uint32_t background)
    {
        const FrameStyle& style = frame_style(kOktDocumentProc);
        OktTextFont(style.titleFont);
        OktTextSize(style.titleSize);
        OktFontInfo font;
        OktGetFontInfo(&font);
        uint8_t counted[256] = {uint8_t(std::min<size_t>(text.size(), 255))};
        std::memcpy(counted + 1, text.data(), counted[0]);
        const int16_t margin = 8;
        const OktRect box{0, 0, int16_t(font.ascent + font.descent),
                          int16_t(OktStringWidth(counted) + 2 * margin)};
        erase(box, background);
        OktMoveTo(margin, font.ascent);
        OktDrawString(counted);
        OktTextFont(0);
        OktTextSize(12);
        const Pixels line = read(box);
        int left = line.width, right = 0, top = line.height, bottom = 0;
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x)
                if (line.at(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        Pixels cut;
        if (right <= left)
            return cut;
        cut.width = right - left;
        cut.height = bottom - top;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                cut.rgb.push_back(line.at(x, y));
        return cut;
    }

  private:
    static void erase(const OktRect& box, uint32_t background)
    {
        const OktRGBColor back{uint16_t(((background >> 16) & 0xFF) * 257),
                               uint16_t(((background >> 8) & 0xFF) * 257),
                               uint16_t((background & 0xFF) * 257)};
        const OktRGBColor black{};
        OktRGBBackColor(&back);
        OktRGBForeColor(&black);
        OktEraseRect(&box);
    }
    static Pixels read(const OktRect& box)
    {
        const OktHeadlessPixels screen = OktHeadlessScreenPixels();
        Pixels out;
        out.width = box.right - box.left;
        out.height = box.bottom - box.top;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                out.rgb.push_back(screen.at(x, y) & 0xFFFFFF);
        return out;
    }

    OktPort* saved_ = nullptr;
};

// Whether the note that a feature is not available ('ALRT' 2170: 120 x 400,
// centred in a frame of frame_width x frame_height below the menu bar, its
// text {10, 64, 78, 388}) shows `text` as the platform draws it. `grab`
// gives the frame's Pixels of (left, top, width, height).
template <class Grab>
bool not_available_note_shows(int frame_width, int frame_height, Grab grab, const std::string& text)
{
    const OktRect item{10, 64, 78, 388};
    const int left = (frame_width - 400) / 2;
    const int top = kMenuBarHeight + (frame_height - kMenuBarHeight - 120) / 2;
    const Pixels seen =
        grab(left + item.left, top + item.top, item.right - item.left, item.bottom - item.top);
    if (seen.empty())
        return false;
    ReferenceDrawing drawing;
    return drawing.text_box(text, item, commonest(seen)).rgb == seen.rgb;
}

class FileProgramTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A program that ends while the test looks at its window must fail
        // the test's checks, not end the test with an X error.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        XSetErrorHandler(nullptr);
    }

    Pixels grab(Window frame, int x, int y, int width, int height)
    {
        Pixels out;
        const std::vector<unsigned long> raw = pixels(frame, x, y, width, height);
        if (raw.size() != size_t(width) * size_t(height))
            return out;
        out.width = width;
        out.height = height;
        for (const unsigned long p : raw)
            out.rgb.push_back(uint32_t(p) & 0xFFFFFF);
        return out;
    }

    OktPoint frame_size(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        return OktPoint{int16_t(attributes.height), int16_t(attributes.width)};
    }

    // Item `item` (local to the alert) of a message alert, placed as every
    // placed alert is: centred in the screen's space below the menu bar,
    // halves rounded towards zero.
    // The message alert as the compiled resource library holds it.
    const dialog_checks::Dialog& message_alert()
    {
        if (message_alert_.items.size() <= kMessageTextIndex) {
            const int16_t file = OktOpenResFile((resources() + "/LumartiIntl.rsr").c_str(), kOktResReadOnly);
            EXPECT_GE(file, 0);
            if (file >= 0) {
                message_alert_ = dialog_checks::read_dialog(true, kMessageAlert);
                OktCloseResFile(file);
            }
            EXPECT_GT(message_alert_.items.size(), kMessageTextIndex);
        }
        return message_alert_;
    }
    OktRect message_text_item() { return message_alert().items.at(kMessageTextIndex).rect; }

    OktRect message_item_on_screen(Window frame, const OktRect& item)
    {
        const OktPoint screen = frame_size(frame);
        const int left = (screen.h - message_alert().width()) / 2;
        const int top = kMenuBarHeight + (screen.v - kMenuBarHeight - message_alert().height()) / 2;
        return OktRect{int16_t(top + item.top), int16_t(left + item.left), int16_t(top + item.bottom),
                       int16_t(left + item.right)};
    }

    // Message `index` of string list 1 as the resource library holds it,
    // with ^1 replaced by `param`.
    std::string message_text(int16_t index, const std::string& param = {})
    {
        const int16_t file = OktOpenResFile((resources() + "/LumartiIntl.rsr").c_str(), kOktResReadOnly);
        uint8_t text[256] = {};
        if (file >= 0) {
            OktGetIndString(text, kMessagesList, index);
            OktCloseResFile(file);
        }
        std::string message(reinterpret_cast<const char*>(text + 1), text[0]);
        if (const size_t at = message.find("^1"); at != std::string::npos)
            message.replace(at, 2, param);
        return message;
    }

    // Whether the message alert's text item shows exactly `text` as the
    // platform layer draws it.
    bool message_shown(Window frame, const std::string& text)
    {
        const OktRect item = message_text_item();
        const OktRect r = message_item_on_screen(frame, item);
        const Pixels seen = grab(frame, r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (seen.empty())
            return false;
        ReferenceDrawing drawing;
        return drawing.text_box(text, item, commonest(seen)).rgb == seen.rgb;
    }

    // Waits until the message alert shows `text`; on failure names what the
    // test was waiting for.
    ::testing::AssertionResult wait_for_message(Window frame, const std::string& text, const std::string& log)
    {
        if (wait_until([&] { return message_shown(frame, text); }, 20))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no alert saying \"" << text << "\"\n" << read_text(log);
    }

    // Return answers the alert (its OK); waits until its text has gone.
    ::testing::AssertionResult dismiss_message(Window frame, const std::string& text)
    {
        key(frame, XK_Return);
        if (wait_until([&] { return !message_shown(frame, text); }, 20))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the alert \"" << text << "\" stayed";
    }

    // Whether a title bar of the frame (a run of the active title grey)
    // shows `name` as the start of its title.
    bool title_shows(Window frame, const std::string& name)
    {
        constexpr uint32_t kActiveTitleGrey = 0xC8C8C8;
        constexpr int kLeastTitleRun = 120;
        const OktPoint size = frame_size(frame);
        const Pixels all = grab(frame, 0, 0, size.h, size.v);
        if (all.empty())
            return false;
        ReferenceDrawing drawing;
        const Pixels want = drawing.title(name, kActiveTitleGrey);
        if (want.empty())
            return false;
        for (int y = kMenuBarHeight; y + want.height <= all.height; ++y) {
            int run = 0;
            for (int x = 0; x < all.width; ++x) {
                run = all.at(x, y) == kActiveTitleGrey ? run + 1 : 0;
                if (run == kLeastTitleRun && ink_starts_title(all, x - run + 1, y, want))
                    return true;
            }
        }
        return false;
    }

    // Waits for the front document window's title to begin with `name`.
    ::testing::AssertionResult wait_for_title(Window frame, const std::string& name, const std::string& log)
    {
        if (wait_until([&] { return title_shows(frame, name); }, 20))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no document window titled \"" << name << "\"\n"
                                             << read_text(log);
    }

    // A second copy started in `folder` with `arguments`: it hands them to
    // the running copy and ends with status 0.
    ::testing::AssertionResult hand_over(const std::vector<std::string>& arguments, const std::string& folder)
    {
        const std::string log = home_.path() + "/second.log";
        const int status = wait_exit(start(arguments, folder, log), 10);
        if (status == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the second copy ended with " << status << "\n"
                                             << read_text(log);
    }

    // Quits through the command key; the program's exit status.
    int quit(Window frame, pid_t pid)
    {
        command_key(frame, XK_q);
        return wait_exit(pid, 30);
    }

    // The text typed as a person types it: shift held for capitals and the
    // characters above the digits and punctuation that need it. The layer's
    // event queue, like a person's keyboard buffer, is short: the text goes
    // a few keys at a time, each group once the screen shows it.
    void type_path(Window frame, const std::string& text)
    {
        constexpr size_t kGroup = 8;
        for (size_t at = 0; at < text.size(); at += kGroup) {
            const std::vector<unsigned long> before = frame_pixels(frame);
            type_keys(frame, text.substr(at, kGroup));
            wait_until([&] { return frame_pixels(frame) != before; }, 5);
        }
        settled_pixels(frame);
    }

  private:
    void type_keys(Window frame, const std::string& text)
    {
        XSetInputFocus(display_, frame, RevertToParent, CurrentTime);
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        for (const char c : text) {
            const KeySym symbol = KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(display_, symbol);
            const bool shifted = code != 0 && XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
            if (shifted)
                XTestFakeKeyEvent(display_, shift, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        }
        XSync(display_, False);
    }

    // The title's ink starts with `want`: the first column of the bar's
    // rows, right of the close box, that differs from the grey is where
    // `want` starts, at some row.
    static bool ink_starts_title(const Pixels& all, int bar_left, int bar_top, const Pixels& want)
    {
        // The close box stands within this distance of the bar's left end.
        constexpr int kBoxRoom = 24;
        const uint32_t grey = all.at(bar_left, bar_top);
        int bar_right = bar_left;
        while (bar_right < all.width && all.at(bar_right, bar_top) == grey)
            ++bar_right;
        // The text's rows lie within the bar, whose rows are grey at its left end.
        int bar_bottom = bar_top;
        while (bar_bottom < all.height && all.at(bar_left, bar_bottom) == grey)
            ++bar_bottom;
        for (int top = bar_top; top + want.height <= bar_bottom; ++top) {
            int first = bar_right;
            for (int y = top; y < top + want.height; ++y)
                for (int x = bar_left + kBoxRoom; x < first; ++x)
                    if (all.at(x, y) != grey) {
                        first = x;
                        break;
                    }
            if (first + want.width > bar_right)
                continue;
            bool same = true;
            for (int y = 0; y < want.height && same; ++y)
                for (int x = 0; x < want.width && same; ++x)
                    same = all.at(first + x, top + y) == want.at(x, y);
            if (same)
                return true;
        }
        return false;
    }

    dialog_checks::Dialog message_alert_;
};

} // namespace program_test
