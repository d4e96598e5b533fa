// shell/single_instance.h: one running copy of the program per user.
//
// The first copy listens on a local socket in a folder only its user can
// reach; a later copy started by the same user connects, hands over the file
// names of its command line and ends, and the running copy opens them as
// files dropped on its frame. The socket lives in $XDG_RUNTIME_DIR when that
// is an absolute path to a folder of the user's own that nobody else may
// enter (and short enough for a socket address), else in a private folder
// "lumarti8-<uid>" (mode 0700) made in
// $TMPDIR (or /tmp); when neither can be had the program runs on its own.
//
// The socket is guarded three ways: each side checks the other's user id
// (SO_PEERCRED) and talks only to its own user; the listener bounds every
// length it reads (kMaxHandedName, kMaxHandedBytes) and how long it waits
// for a sender; and a socket left behind by a copy that died is replaced, not
// trusted. Claiming runs under a lock file beside the socket, so two copies
// started at once never both listen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The longest name handed over, in bytes (a longer one names no file).
constexpr size_t kMaxHandedName = 4095;
// The most bytes one hand-off may carry, names and their lengths together.
constexpr size_t kMaxHandedBytes = size_t(4) << 20;

// The folder the socket belongs in (see above), or empty when there is none.
std::string instance_socket_folder();

// The hand-off message: "LM8H", the count of names, then each name as its
// length and its bytes (32-bit little-endian numbers). Encoding leaves out
// names that are empty or longer than kMaxHandedName (they name no file).
std::vector<uint8_t> encode_handed_files(const std::vector<std::string>& names);
// Decodes a whole message: false for a damaged one (bad tag, a count or a
// length past the bounds or the data, an empty name or one holding a NUL,
// bytes left over).
bool decode_handed_files(const uint8_t* data, size_t size, std::vector<std::string>& names);
// Reads one message through `read_exactly` (which fills the whole span or
// answers false), refusing it as soon as a length read from it passes the
// bounds: the message's bytes, or empty on failure. What the listener reads
// from a connection.
std::vector<uint8_t> read_handed_message(const std::function<bool(uint8_t*, size_t)>& read_exactly);

enum class InstanceClaim : uint8_t {
    primary,    // this copy runs and listens for the next ones
    handed_off, // a running copy took the names: this copy ends
    refused,    // a running copy answered but did not take the names
    standalone, // no socket could be had: this copy runs without one
};

class SingleInstance {
  public:
    // `folder` empty: every claim answers standalone.
    explicit SingleInstance(std::string folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Hands `names` to the copy listening in the folder, or, when none
    // answers, replaces a socket left behind and starts listening (but does
    // not serve yet). Messages say on standard error why a copy runs
    // standalone.
    InstanceClaim claim(const std::vector<std::string>& names);

    // Starts serving a primary claim on a thread of its own: every list of
    // names a later copy hands over (empty when it was started without
    // files) goes to the inbox, and `arrived` is called on that thread after
    // each one (it must be safe there).
    void serve(std::function<void()> arrived);
    // The lists handed over since the last call, oldest first. Any thread.
    std::vector<std::vector<std::string>> take_arrived();
    // Stops serving and removes the socket (when it is still this copy's).
    void stop();

    const std::string& socket_path() const { return socket_path_; }

  private:
    bool listen_here();
    void serve_loop();
    void serve_one(int connection);

    std::string folder_;
    std::string socket_path_;
    int listener_ = -1;
    uint64_t socket_inode_ = 0;
    int wake_[2] = {-1, -1};
    std::thread server_;
    std::function<void()> arrived_;
    std::mutex inbox_lock_;
    std::vector<std::vector<std::string>> inbox_;
};
