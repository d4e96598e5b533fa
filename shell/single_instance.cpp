/*
 * Lets a later copy of the program pass its file names to the one already running. A claim takes
 * the lock file, tries to connect and send, and binds the socket itself only when nobody answers.
 * The serving thread then polls the listener and a wake pipe, checks and decodes each message,
 * answers one byte and puts the names in an inbox guarded by a mutex, which take_arrived empties.
 * The calls go in the order claim, serve, stop; stop joins the thread before closing the
 * descriptors it polls.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr char kHandOffTag[4] = {'L', 'M', '8', 'H'};
constexpr char kSocketName[] = "lumarti8.sock";
constexpr char kLockName[] = "lumarti8.lock";
// How long either side waits for the other before giving up on it.
constexpr int kPeerTimeoutSeconds = 5;
constexpr uint8_t kHandOffAccepted = 1;

// Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void handoff_put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

// Needs four readable bytes at p. Each byte is widened before its shift, since a byte of 0x80 or
// more shifted by 24 would not fit a signed int.
uint32_t handoff_get_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// True when `path` is a folder (not a link to one) of this user that no one
// else may read, write or enter.
bool is_private_folder(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR. The mask 077 covers the
    // group and other bits: mode 0700 passes, 0750 does not.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// The folder for the socket when $XDG_RUNTIME_DIR is not usable.
std::string private_fallback_folder()
{
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, as the folder must not depend on where the
    // program was started. User 1000 gets /tmp/lumarti8-1000 there.
    const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    const std::string folder = base + "/lumarti8-" + std::to_string(geteuid());
    // A folder left by an earlier run is used again, so EEXIST is no failure. Because someone else
    // could have made it, its owner and mode are checked before it is returned.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return is_private_folder(folder) ? folder : std::string();
}

bool instance_socket_address(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing NUL, which the copy below includes; on Linux sun_path
    // holds 108 bytes, so 107 characters is the longest path taken.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The user id of the process at the other end of a connected socket.
bool peer_is_this_user(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof(credentials) &&
           credentials.uid == geteuid();
}

// The limit applies to each blocking send or receive, not to the whole exchange. When it runs out
// the call fails with EAGAIN, which the two loops below treat as a failed transfer.
void set_peer_timeouts(int fd)
{
    const timeval limit{kPeerTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

bool send_all_bytes(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by
        // default end the program. A short send is normal on a stream, so the loop carries on from
        // where it stopped.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool recv_all_bytes(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed before all the bytes came, which is a failure here because
        // callers need the full size.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A file descriptor closed when it goes out of scope.
class InstanceFd {
  public:
    explicit InstanceFd(int fd) : fd_(fd) {}
    ~InstanceFd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    InstanceFd(const InstanceFd&) = delete;
    InstanceFd& operator=(const InstanceFd&) = delete;
    int get() const { return fd_; }
    // Passes ownership to the caller; the -1 left behind makes the destructor do nothing.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Only none lets the caller start listening. Once a connection has been made, each failure is
// refused, because something is alive at the socket.
enum class HandOffContact : uint8_t { none, handed_off, refused };

// Offers the names to a copy listening at `address`.
HandOffContact contact_running_copy(const sockaddr_un& address, const std::vector<std::string>& names)
{
    InstanceFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A missing socket file and one left by a dead copy both make connect fail, and both count as
    // nobody there.
    if (fd.get() < 0 || connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return HandOffContact::none;
    if (!peer_is_this_user(fd.get())) {
        std::fputs("lumarti8: the instance socket belongs to another user; not handing over\n", stderr);
        return HandOffContact::refused;
    }
    set_peer_timeouts(fd.get());
    const std::vector<uint8_t> message = encode_handed_files(names);
    uint8_t answer = 0;
    if (!send_all_bytes(fd.get(), message.data(), message.size()) || !recv_all_bytes(fd.get(), &answer, 1) ||
        answer != kHandOffAccepted)
        return HandOffContact::refused;
    return HandOffContact::handed_off;
}

} // namespace

std::string instance_socket_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The socket's whole path must fit a local socket address.
    const bool fits = runtime && std::strlen(runtime) + sizeof kSocketName < sizeof(sockaddr_un::sun_path);
    if (fits && runtime[0] == '/' && is_private_folder(runtime))
        return runtime;
    return private_fallback_folder();
}

std::vector<uint8_t> encode_handed_files(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out(kHandOffTag, kHandOffTag + 4);
    // Holds the place of the count, which is known only after the loop has left out unusable
    // names; bytes 4 to 7 are filled in at the end.
    handoff_put_u32(out, 0);
    uint32_t count = 0;
    for (const std::string& name : names) {
        if (name.empty() || name.size() > kMaxHandedName)
            continue;
        handoff_put_u32(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        ++count;
    }
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = uint8_t(count >> (8 * i));
    return out;
}

bool decode_handed_files(const uint8_t* data, size_t size, std::vector<std::string>& names)
{
    names.clear();
    // The size is tested first, so an empty message with a null pointer never reaches memcmp.
    if (size < 8 || size > kMaxHandedBytes || std::memcmp(data, kHandOffTag, 4) != 0)
        return false;
    const uint32_t count = handoff_get_u32(data + 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes size, so the subtraction cannot wrap around; comparing at + length with
        // size instead could overflow where size_t is 32 bits.
        if (size - at < 4)
            return false;
        const uint32_t length = handoff_get_u32(data + at);
        at += 4;
        if (length == 0 || length > kMaxHandedName || size - at < length)
            return false;
        const std::string name(reinterpret_cast<const char*>(data + at), length);
        // A NUL inside would cut the name short once it is used as a C string.
        if (name.find('\0') != std::string::npos)
            return false;
        names.push_back(name);
        at += length;
    }
    // A message with the single name "a" is 8 + 4 + 1 = 13 bytes, and at must end on exactly that.
    // On a false answer names may hold the entries decoded so far.
    return at == size;
}

std::vector<uint8_t> read_handed_message(const std::function<bool(uint8_t*, size_t)>& read_exactly)
{
    std::vector<uint8_t> message(8);
    if (!read_exactly(message.data(), 8) || std::memcmp(message.data(), kHandOffTag, 4) != 0)
        return {};
    const uint32_t count = handoff_get_u32(message.data() + 4);
    // A name takes at least five bytes, four of length and one of text, so a count above 4194304 /
    // 5 = 838860 could not fit and is turned down before any name is read.
    if (count > kMaxHandedBytes / 5)
        return {};
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length_bytes[4];
        if (!read_exactly(length_bytes, 4))
            return {};
        const uint32_t length = handoff_get_u32(length_bytes);
        // Checked before the buffer grows, so a length from the peer cannot make it exceed
        // kMaxHandedBytes.
        if (length == 0 || length > kMaxHandedName || message.size() + 4 + length > kMaxHandedBytes)
            return {};
        const size_t at = message.size();
        message.insert(message.end(), length_bytes, length_bytes + 4);
        message.resize(at + 4 + length);
        // The address is worked out from at after the resize, because growing the vector may have
        // moved its bytes.
        if (!read_exactly(message.data() + at + 4, length))
            return {};
    }
    return message;
}

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty())
        socket_path_ = folder_ + "/" + kSocketName;
}

SingleInstance::~SingleInstance()
{
    stop();
}

InstanceClaim SingleInstance::claim(const std::vector<std::string>& names)
{
    sockaddr_un address{};
    if (folder_.empty() || !instance_socket_address(socket_path_, address)) {
        std::fputs("lumarti8: no private folder for the instance socket; running on its own\n", stderr);
        return InstanceClaim::standalone;
    }
    const std::string lock_path = folder_ + "/" + kLockName;
    // The lock lasts until this descriptor closes on return, covering both the attempt to connect
    // and the start of listening. A second copy started at the same moment waits in flock, then
    // finds the first one's socket ready.
    InstanceFd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0 || flock(lock.get(), LOCK_EX) != 0) {
        std::fprintf(stderr, "lumarti8: cannot lock %s (%s); running on its own\n", lock_path.c_str(),
                     std::strerror(errno));
        return InstanceClaim::standalone;
    }
    switch (contact_running_copy(address, names)) {
    case HandOffContact::handed_off:
        return InstanceClaim::handed_off;
    case HandOffContact::refused:
        return InstanceClaim::refused;
    case HandOffContact::none:
        break;
    }
    return listen_here() ? InstanceClaim::primary : InstanceClaim::standalone;
}

bool SingleInstance::listen_here()
{
    // Nobody answers at the socket: what is left there is a dead copy's.
    struct stat st {};
    // Only a socket is removed; a file of another kind under that name is left alone and this copy
    // runs without a listener.
    if (lstat(socket_path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || unlink(socket_path_.c_str()) != 0) {
            std::fprintf(stderr, "lumarti8: %s is in the way; running on its own\n", socket_path_.c_str());
            return false;
        }
    }
    sockaddr_un address{};
    instance_socket_address(socket_path_, address);
    // Non-blocking, so that a connection gone between poll and accept4 cannot hold the serving
    // thread where the wake pipe is not watched.
    InstanceFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0 || bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(socket_path_.c_str(), 0600) != 0 || listen(fd.get(), 8) != 0 ||
        lstat(socket_path_.c_str(), &st) != 0) {
        std::fprintf(stderr, "lumarti8: cannot listen at %s (%s); running on its own\n", socket_path_.c_str(),
                     std::strerror(errno));
        return false;
    }
    // Remembered so that stop can tell this socket from one that a later copy put at the same
    // path.
    socket_inode_ = st.st_ino;
    listener_ = fd.release();
    return true;
}

// Does nothing without a primary claim or when already serving. Call it soon after claim: a copy
// may connect as soon as the socket listens, but it gives up if its answer takes longer than
// kPeerTimeoutSeconds.
void SingleInstance::serve(std::function<void()> arrived)
{
    if (listener_ < 0 || server_.joinable() || pipe2(wake_, O_CLOEXEC) != 0)
        return;
    // Set before the thread starts, so the thread can read it without a lock.
    arrived_ = std::move(arrived);
    server_ = std::thread([this] { serve_loop(); });
}

void SingleInstance::serve_loop()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at before the listener, so a stop wins over connections still
        // waiting.
        if (waits[1].revents != 0)
            return;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve_one(connection);
        close(connection);
    }
}

// Runs on the serving thread, one connection at a time. A failed read gives an empty message,
// which the decoder rejects, so the sender gets 0 and the inbox stays as it was.
void SingleInstance::serve_one(int connection)
{
    if (!peer_is_this_user(connection))
        return;
    // The listener is non-blocking; the connection must wait for its sender.
    fcntl(connection, F_SETFL, fcntl(connection, F_GETFL) & ~O_NONBLOCK);
    set_peer_timeouts(connection);
    const std::vector<uint8_t> message = read_handed_message(
        [connection](uint8_t* data, size_t size) { return recv_all_bytes(connection, data, size); });
    std::vector<std::string> names;
    const uint8_t answer = decode_handed_files(message.data(), message.size(), names) ? kHandOffAccepted : 0;
    send_all_bytes(connection, &answer, 1);
    if (answer != kHandOffAccepted)
        return;
    // An empty list still counts: the copy started without files asks the
    // running one to come forward.
    {
        // The lock is let go before arrived_ runs, so the callback may call take_arrived itself
        // without a deadlock.
        const std::lock_guard<std::mutex> hold(inbox_lock_);
        inbox_.push_back(std::move(names));
    }
    if (arrived_)
        arrived_();
}

std::vector<std::vector<std::string>> SingleInstance::take_arrived()
{
    const std::lock_guard<std::mutex> hold(inbox_lock_);
    return std::exchange(inbox_, {});
}

// Can be called again, as the destructor does: closed descriptors become -1 and a joined thread is
// not joinable. It must not be called from arrived, since the serving thread cannot join itself.
void SingleInstance::stop()
{
    if (server_.joinable()) {
        const char stop_byte = 0;
        // The byte makes the wake pipe readable and ends poll's endless wait; without it the join
        // would never return.
        while (write(wake_[1], &stop_byte, 1) < 0 && errno == EINTR) {
        }
        server_.join();
    }
    for (int& fd : wake_)
        if (fd >= 0)
            close(std::exchange(fd, -1));
    if (listener_ < 0)
        return;
    close(std::exchange(listener_, -1));
    // A later copy may have replaced a socket this one no longer answered on.
    struct stat st {};
    if (lstat(socket_path_.c_str(), &st) == 0 && st.st_ino == socket_inode_)
        unlink(socket_path_.c_str());
}
