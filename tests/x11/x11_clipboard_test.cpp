// The CLIPBOARD selection between the backend and other programs (other
// connections to the same server): text as UTF8_STRING and bitmaps as
// image/bmp both ways, TARGETS, refusals, bounded waits, change notices.
#include <poll.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/backend/x11_clipboard.h"
#include "tests/x11/x11_fixture.h"

namespace {

// Checks clipboard traffic in both directions against a real X server. In one direction the
// fixture's observer connection requests the backend's data, and ask() turns the backend's event
// loop on the same thread until the answer comes. In the other, a ClipboardOwner holds the
// selection on its own connection and answers from its own thread, because clipboard_read blocks
// the test's thread. Set-up clears the selection first, so each test starts without an owner. The
// literal below is split because "e" is a hexadecimal digit and would otherwise be read as part of
// \x9F.
const std::string kClipText = "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x80\x93 1";

// A BMP-sized payload: the backend passes the bytes through untouched.
std::vector<uint8_t> clip_bitmap(size_t size, uint8_t seed)
{
    // The size must be at least 2, for the two letters written at the front.
    std::vector<uint8_t> bytes(size);
    // i * 31 alone repeats every 256 bytes; i >> 11 adds one more per 2048 bytes, so a block put
    // in the wrong place shows. With seed 7, byte 2 is 62 + 7 = 69, while byte 2050 is 70.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 31 + seed + (i >> 11));
    bytes[0] = 'B';
    bytes[1] = 'M';
    return bytes;
}

// Another program owning CLIPBOARD, answering requests on its own thread
// (the backend's reads wait for the answer). With `incr` it announces every
// answer as data in increments; with `silent` it never answers.
class ClipboardOwner {
  public:
    // Ownership is settled on the server before the constructor returns, so a test may read at
    // once. The thread starts last, when the connection and the window it uses exist.
    ClipboardOwner(std::map<std::string, std::vector<uint8_t>> data, bool incr = false, bool silent = false)
        : data_(std::move(data)), incr_(incr), silent_(silent)
    {
        d_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d_, XInternAtom(d_, "CLIPBOARD", False), window_, CurrentTime);
        XSync(d_, False);
        thread_ = std::thread([this] { run(); });
    }

    // The thread is joined before the connection closes, since it uses that connection until it
    // sees stop_. That takes about one poll timeout, 10 ms, at most when it is idle.
    ~ClipboardOwner()
    {
        stop_ = true;
        thread_.join();
        XDestroyWindow(d_, window_);
        XCloseDisplay(d_);
    }

  private:
    void run()
    {
        while (!stop_) {
            // The queue is emptied before polling: events Xlib has already read from the socket
            // would not wake poll().
            while (XPending(d_)) {
                XEvent event;
                XNextEvent(d_, &event);
                if (event.type == SelectionRequest && !silent_)
                    answer(event.xselectionrequest);
            }
            pollfd fd{ConnectionNumber(d_), POLLIN, 0};
            // The timeout lets the loop look at stop_ even when no event comes.
            poll(&fd, 1, 10);
        }
    }

    // Follows the selection protocol: the data goes into the requestor's property first, then the
    // SelectionNotify tells it to look there.
    void answer(const XSelectionRequestEvent& request)
    {
        // Zeroed, so property stays None, which means refusal, unless a matching target is found
        // below. TARGETS is refused too unless data_ has an entry for it.
        XSelectionEvent notice{};
        notice.type = SelectionNotify;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.time = request.time;
        char* name = XGetAtomName(d_, request.target);
        const auto it = data_.find(name);
        XFree(name);
        if (it != data_.end()) {
            if (incr_) {
                // Xlib takes format 32 data as an array of long, even where long is 64 bits. Only
                // this size is announced; no pieces follow.
                const long size = long(it->second.size());
                XChangeProperty(d_, request.requestor, request.property, XInternAtom(d_, "INCR", False), 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
            } else {
                XChangeProperty(d_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                it->second.data(), int(it->second.size()));
            }
            notice.property = request.property;
        }
        XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notice));
        XFlush(d_);
    }

    // Keyed by target name, such as "UTF8_STRING".
    std::map<std::string, std::vector<uint8_t>> data_;
    bool incr_;
    bool silent_;
    Display* d_ = nullptr;
    Window window_ = None;
    // Set by the test's thread and read by the owner's.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class X11Clipboard : public X11Fixture {
  protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Never mapped; it only receives the answers and the property that holds them.
        requestor_ = XCreateSimpleWindow(observer_, DefaultRootWindow(observer_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(observer_, "CLIPBOARD", False);
        XSetSelectionOwner(observer_, clipboard_, None, CurrentTime); // start empty
        XSync(observer_, False);
        drain();
    }

    // Lets the backend take what is pending (change notices of the set-up).
    void drain()
    {
        std::vector<OktRawInput> ignored;
        x11_->wait_input(50, ignored);
    }

    // The observer asks the clipboard's owner for `target`, keeping the
    // backend's event loop running meanwhile; the answer's type and bytes,
    // or no type when refused.
    std::pair<std::string, std::vector<uint8_t>> ask(const char* target)
    {
        // Each conversion goes through this one property, so requests must run one at a time.
        const Atom property = XInternAtom(observer_, "OBSERVED", False);
        XConvertSelection(observer_, clipboard_, XInternAtom(observer_, target, False), property, requestor_,
                          CurrentTime);
        XSync(observer_, False);
        XEvent answer{};
        const bool answered = X11Eventually([&] {
            std::vector<OktRawInput> ignored;
            x11_->wait_input(5, ignored);
            // Does not block, so the backend gets another turn of up to 5 ms after each miss.
            return XCheckTypedWindowEvent(observer_, requestor_, SelectionNotify, &answer) == True;
        });
        std::pair<std::string, std::vector<uint8_t>> out;
        // A refusal and a missing answer both come back as an empty type.
        if (!answered || answer.xselection.property == None)
            return out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units: 16 << 20 of them is 64 MiB, well above the 4 MiB bitmap.
        // True deletes the property once it is read whole, leaving none for the next request.
        XGetWindowProperty(observer_, requestor_, property, 0, 16 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        char* name = XGetAtomName(observer_, type);
        out.first = name;
        XFree(name);
        // Format 32 items arrive as longs, so four atoms take 32 bytes where long has 8; format 8
        // items take one byte each.
        const size_t bytes = format == 32 ? count * sizeof(long) : count * size_t(format / 8);
        out.second.assign(data, data + bytes);
        XFree(data);
        return out;
    }

    // Expects the bytes as ask() returns them, one Atom-sized item per target; an empty answer
    // gives no names.
    std::vector<std::string> target_names(const std::vector<uint8_t>& answer)
    {
        std::vector<std::string> names;
        const auto* atoms = reinterpret_cast<const Atom*>(answer.data());
        for (size_t i = 0; i < answer.size() / sizeof(Atom); ++i) {
            char* name = XGetAtomName(observer_, atoms[i]);
            names.push_back(name);
            XFree(name);
        }
        return names;
    }

    Window requestor_ = None;
    Atom clipboard_ = None;
};

std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(X11Clipboard, BackendOffersTextAndBitmapToOtherPrograms)
{
    // Larger than a request without BIG-REQUESTS could carry.
    const std::vector<uint8_t> bitmap = clip_bitmap(4 << 20, 7);
    x11_->clipboard_write({{OktClipKind::Text, bytes_of(kClipText)}, {OktClipKind::Bitmap, bitmap}});

    const auto targets = ask("TARGETS");
    EXPECT_EQ(targets.first, "ATOM");
    const std::vector<std::string> names = target_names(targets.second);
    for (const char* wanted : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "image/bmp"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;

    const auto text = ask("UTF8_STRING");
    EXPECT_EQ(text.first, "UTF8_STRING");
    EXPECT_EQ(text.second, bytes_of(kClipText));
    const auto image = ask("image/bmp");
    EXPECT_EQ(image.first, "image/bmp");
    EXPECT_TRUE(image.second == bitmap);
    // A kind it does not offer is refused.
    EXPECT_EQ(ask("STRING").first, "");

    // The backend reads its own clipboard without asking the server.
    std::vector<uint8_t> read;
    ASSERT_TRUE(x11_->clipboard_read(OktClipKind::Text, read));
    EXPECT_EQ(read, bytes_of(kClipText));
}

TEST_F(X11Clipboard, TextOnlyOffersNoBitmapAndEmptyWriteGivesItUp)
{
    // Offers a single kind, so both the target list and a direct request must show the bitmap
    // missing.
    x11_->clipboard_write({{OktClipKind::Text, bytes_of("abc")}});
    const std::vector<std::string> names = target_names(ask("TARGETS").second);
    EXPECT_EQ(std::find(names.begin(), names.end(), "image/bmp"), names.end());
    EXPECT_EQ(ask("image/bmp").first, "");
    std::vector<uint8_t> read;
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Bitmap, read));

    x11_->clipboard_write({});
    // Asked of the server with no turn of the event loop in between: the release must have arrived
    // by the time clipboard_write returns.
    EXPECT_EQ(XGetSelectionOwner(observer_, clipboard_), Window(None));
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, read));
}

TEST_F(X11Clipboard, ReadsWhatAnotherProgramOffersAndHearsItTakeOver)
{
    // The backend owns the selection first, so the new owner takes it away. Reading "ours"
    // afterwards would mean the backend still used its own copy.
    x11_->clipboard_write({{OktClipKind::Text, bytes_of("ours")}});
    const std::vector<uint8_t> bitmap = clip_bitmap(3 << 20, 9);
    ClipboardOwner owner({{"UTF8_STRING", bytes_of(kClipText)}, {"image/bmp", bitmap}});
    EXPECT_NE(find(collect_kind(OktRawInput::Kind::ClipboardChanged), OktRawInput::Kind::ClipboardChanged),
              nullptr);

    std::vector<uint8_t> read;
    ASSERT_TRUE(x11_->clipboard_read(OktClipKind::Text, read));
    EXPECT_EQ(read, bytes_of(kClipText));
    ASSERT_TRUE(x11_->clipboard_read(OktClipKind::Bitmap, read));
    EXPECT_TRUE(read == bitmap);
}

TEST_F(X11Clipboard, ReadsNothingWithoutAnOwnerOrOfAKindNotOffered)
{
    // Filled beforehand to show that a failed read leaves the caller's bytes alone, both with no
    // owner and with a refusing one.
    std::vector<uint8_t> read{1, 2, 3};
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, read));
    ClipboardOwner owner({{"UTF8_STRING", bytes_of("text only")}});
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Bitmap, read));
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(X11Clipboard, DataInIncrementsIsRefused)
{
    ClipboardOwner owner({{"UTF8_STRING", bytes_of(kClipText)}}, /*incr=*/true);
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> read;
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, read));
    EXPECT_TRUE(read.empty());
    // Refused on the announcement, not after waiting for pieces.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kOktX11ClipboardWaitMs));
}

TEST_F(X11Clipboard, SilentOwnerIsWaitedForABoundedTime)
{
    ClipboardOwner owner({{"UTF8_STRING", bytes_of(kClipText)}}, false, /*silent=*/true);
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> read;
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, read));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows the read really waited, with 50 ms of slack; the upper one leaves room
    // for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(kOktX11ClipboardWaitMs - 50));
    EXPECT_LT(waited, std::chrono::milliseconds(kOktX11ClipboardWaitMs * 10));
    // An owner that does not answer must not make the backend count as lost.
    EXPECT_FALSE(x11_->lost());
}

} // namespace
