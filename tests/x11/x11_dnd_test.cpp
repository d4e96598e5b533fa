// Drops from another program through the XDND protocol: the observer plays
// the drag source, step by step, while the backend's event loop runs.
#include <optional>

#include "tests/x11/x11_fixture.h"

namespace {

// Acts out the source side of a drag on the observer connection and checks both the backend's
// replies and the input it reports. DropSource sends the enter, position and drop messages to the
// backend's window, while pump() serves the file list and keeps the replies. X11Drop::run()
// alternates the backend's wait_input() with pump() on one thread, because each side can go on
// only once the other has handled its messages. The tests call drag_to() before drop(), then
// compare the XdndStatus and XdndFinished replies with the Drop input, or its absence.
class DropSource {
  public:
    DropSource(Display* d, Window target, std::string list, std::vector<const char*> types)
        : d_(d), target_(target), list_(std::move(list))
    {
        // Never mapped: the window only owns the selection and gives the target an address for its
        // replies.
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        for (const char* type : types)
            types_.push_back(XInternAtom(d_, type, False));
        XSetSelectionOwner(d_, atom("XdndSelection"), window_, CurrentTime);
        XSync(d_, False);
    }
    ~DropSource() { XDestroyWindow(d_, window_); }

    void enter()
    {
        // Unused slots stay 0 (None), so a single type is sent as its atom followed by two zeros.
        long l[3] = {0, 0, 0};
        // XdndEnter has room for three types. A longer list goes into a property, written before
        // the message so that it is there when the target looks for it.
        const bool listed = types_.size() > 3;
        if (listed)
            XChangeProperty(d_, window_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types_.data()), int(types_.size()));
        else
            for (size_t i = 0; i < types_.size(); ++i)
                l[i] = long(types_[i]);
        // The top byte holds the protocol version, 5, and bit 0 says that the type list is in the
        // property: 0x05000001 for four types, 0x05000000 for one.
        send("XdndEnter", (5L << 24) | (listed ? 1 : 0), l[0], l[1], l[2]);
    }
    void position(int root_x, int root_y)
    {
        // x goes into the high 16 bits and y into the low 16: (120, 80) becomes 0x00780050. Both
        // must be non-negative, as the sign bits of a negative y would overwrite x.
        send("XdndPosition", 0, (long(root_x) << 16) | root_y, CurrentTime, long(atom("XdndActionCopy")));
    }
    void drop() { send("XdndDrop", 0, CurrentTime, 0, 0); }

    // Answers the target's request for the list and notes its replies.
    void pump()
    {
        // XPending flushes the output and does not wait, so XNextEvent is called only when an
        // event is there and the loop hands back control to the backend.
        while (XPending(d_)) {
            XEvent event;
            XNextEvent(d_, &event);
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus"))
                status = event.xclient;
            else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished"))
                finished = event.xclient;
        }
    }

    // Empty until the first reply of its kind, then the latest one; nothing resets them, so each
    // test uses a new source.
    std::optional<XClientMessageEvent> status, finished;

  private:
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }

    void send(const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target_;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(window_);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        // With an empty event mask the server delivers the event to the client that created the
        // target window, whatever events it selected.
        XSendEvent(d_, target_, False, NoEventMask, &event);
        XSync(d_, False);
    }

    void answer(const XSelectionRequestEvent& request)
    {
        // The property starts as None, which tells the requestor that the conversion was refused;
        // only text/uri-list changes that.
        XSelectionEvent notice{};
        notice.type = SelectionNotify;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.time = request.time;
        if (request.target == atom("text/uri-list")) {
            // The data must be in the property before the notice goes out, since the requestor
            // reads it on receiving the notice.
            XChangeProperty(d_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list_.data()), int(list_.size()));
            notice.property = request.property;
        }
        XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notice));
        XSync(d_, False);
    }

    Display* d_;
    Window target_;
    std::string list_;
    std::vector<Atom> types_;
    Window window_ = None;
};

class X11Drop : public X11Fixture {
  protected:
    // Runs the backend and the source until `done`; the backend's input.
    std::vector<OktRawInput> run(DropSource& source, const std::function<bool()>& done)
    {
        std::vector<OktRawInput> got;
        X11Eventually([&] {
            // The short wait lets the backend handle its messages and then gives the source its
            // turn. Input piles up in `got` over the rounds, and after a time-out the caller gets
            // what came so far, so the tests check their condition again.
            x11_->wait_input(5, got);
            source.pump();
            return done();
        });
        return got;
    }

    // Enters and moves to window point (x, y); the status the backend gave.
    void drag_to(DropSource& source, int x, int y)
    {
        int root_x = 0, root_y = 0;
        // XDND positions are in root coordinates, so the window point is translated first.
        to_root(x, y, &root_x, &root_y);
        source.enter();
        source.position(root_x, root_y);
        run(source, [&] { return source.status.has_value(); });
        ASSERT_TRUE(source.status.has_value()) << "no XdndStatus";
        EXPECT_EQ(Window(source.status->data.l[0]), window_);
    }

    // Atoms are the same for every client of a server, so this value can be compared with the one
    // the backend sent.
    Atom copy() { return XInternAtom(observer_, "XdndActionCopy", False); }
};

TEST_F(X11Drop, FilesDroppedArriveAsDropWithDecodedPaths)
{
    // Three kinds of line: a local file without a host, a web address that must be left out, and a
    // file whose host is localhost, which counts as local.
    DropSource source(
        observer_, window_,
        "file:///data/a%20b.png\r\nhttp://example.org/c.png\r\nfile://localhost/data/%C3%A9.txt\r\n",
        {"text/uri-list"});
    drag_to(source, 120, 80);
    EXPECT_EQ(source.status->data.l[1] & 1, 1); // accepted
    EXPECT_EQ(Atom(source.status->data.l[4]), copy());

    source.drop();
    const std::vector<OktRawInput> got = run(source, [&] { return source.finished.has_value(); });
    const OktRawInput* drop = find(got, OktRawInput::Kind::Drop);
    ASSERT_NE(drop, nullptr);
    // %20 becomes a space and %C3%A9 the two bytes of one UTF-8 character.
    EXPECT_EQ(drop->paths, (std::vector<std::string>{"/data/a b.png", "/data/\xC3\xA9.txt"}));
    // XdndDrop carries no point, so this is the one from the last XdndPosition, turned back into
    // window coordinates.
    EXPECT_EQ(drop->where.v, 80);
    EXPECT_EQ(drop->where.h, 120);
    ASSERT_TRUE(source.finished.has_value());
    EXPECT_EQ(source.finished->data.l[1] & 1, 1);
    EXPECT_EQ(Atom(source.finished->data.l[2]), copy());
}

TEST_F(X11Drop, TypeListOfMoreThanThreeIsReadFromTheSource)
{
    // text/uri-list comes fourth, so the message's own slots are all empty and the type can be
    // found only through XdndTypeList.
    DropSource source(observer_, window_, "file:///data/x\r\n",
                      {"UTF8_STRING", "STRING", "text/plain", "text/uri-list"});
    drag_to(source, 10, 10);
    EXPECT_EQ(source.status->data.l[1] & 1, 1);
}

TEST_F(X11Drop, SourceWithoutUriListIsDeclined)
{
    DropSource source(observer_, window_, "", {"UTF8_STRING"});
    drag_to(source, 10, 10);
    EXPECT_EQ(source.status->data.l[1] & 1, 0);
    EXPECT_EQ(source.status->data.l[4], 0);
    // The drop is sent in spite of the refusal: the backend must still answer with XdndFinished,
    // its accepted bit clear, and report no Drop.
    source.drop();
    const std::vector<OktRawInput> got = run(source, [&] { return source.finished.has_value(); });
    ASSERT_TRUE(source.finished.has_value());
    EXPECT_EQ(source.finished->data.l[1] & 1, 0);
    EXPECT_EQ(find(got, OktRawInput::Kind::Drop), nullptr);
}

TEST_F(X11Drop, ListWithoutLocalFilesIsDeclinedAfterTheDrop)
{
    // The offered type is acceptable, but neither line names a local file: one is a web address,
    // the other has a foreign host. That shows only in the data, so the refusal is looked for in
    // XdndFinished and not in the status.
    DropSource source(observer_, window_, "http://example.org/a.png\r\nfile://elsewhere/b\r\n",
                      {"text/uri-list"});
    drag_to(source, 10, 10);
    source.drop();
    const std::vector<OktRawInput> got = run(source, [&] { return source.finished.has_value(); });
    ASSERT_TRUE(source.finished.has_value());
    EXPECT_EQ(source.finished->data.l[1] & 1, 0);
    EXPECT_EQ(find(got, OktRawInput::Kind::Drop), nullptr);
}

} // namespace
