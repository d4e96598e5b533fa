// platform/plat_tablet.h: the pen tablet driver the toolkit's tablet polls.
//
// A driver describes one pen device (its default context, its axes and its
// cursors), opens a context on it and keeps a queue of absolute packets that
// the tablet's poller takes on its timer thread. The device's proximity
// reaches the frame window as a native message (msgBase + 5, okt_native.h).
//
// One driver at most is installed: the X11 backend installs one when the
// display has a pen device (x11_tablet.h), and tests install a
// PlatTabletQueue of their own and post packets into it. Without one the
// tablet is absent and the poller takes the layer's pointer steps instead
// (plat_tablet_pointer_step).
//
// Every call is safe on any thread.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Packet items, as the masks of a context's packet data and of what a
// device and its cursors report.
constexpr uint32_t PK_STATUS = 0x0002;
constexpr uint32_t PK_TIME = 0x0004;
constexpr uint32_t PK_CURSOR = 0x0020;
constexpr uint32_t PK_BUTTONS = 0x0040;
constexpr uint32_t PK_X = 0x0080;
constexpr uint32_t PK_Y = 0x0100;
constexpr uint32_t PK_Z = 0x0200;
constexpr uint32_t PK_NORMAL_PRESSURE = 0x0400;
constexpr uint32_t PK_TANGENT_PRESSURE = 0x0800;
constexpr uint32_t PK_ORIENTATION = 0x1000;
// Packet status: the cursor is the inverted end (the eraser).
constexpr uint32_t TPS_INVERT = 0x0010;
// Cursor capability: the cursor is an inverted one.
constexpr uint32_t CRC_INVERT = 0x0004;
// Context option: the context moves the system cursor.
constexpr uint32_t CXO_SYSTEM = 0x0001;
// Proximity message, relative to the context's message base: wparam the
// context handle, the low word of lparam non-zero when the cursor came near.
constexpr uint32_t kPlatTabletProximityOffset = 5;

// One axis of a device. An axis the device lacks is all zero.
struct PlatTabletAxis {
    int32_t axMin = 0;
    int32_t axMax = 0;
    uint32_t axUnits = 0;
    uint32_t axResolution = 0; // 16.16 counts per unit
};

// One packet of the items above, 32 bits each, absolute. x and y are in
// output counts with y growing downward.
struct PlatTabletPacket {
    uint32_t status = 0;
    uint32_t time = 0; // milliseconds
    uint32_t cursor = 0;
    uint32_t buttons = 0; // bit 0 the tip
    int32_t x = 0, y = 0, z = 0;
    int32_t normalPressure = 0;
    int32_t tangentPressure = 0; // the wheel
    int32_t azimuth = 0, altitude = 0, twist = 0;
};

// A context on a device: where its packets come from, what they hold and
// how the tablet maps to the screen.
struct PlatTabletContext {
    uint32_t lcOptions = 0;
    uint32_t lcMsgBase = 0;
    uint32_t lcDevice = 0;
    uint32_t lcPktRate = 0;
    uint32_t lcPktData = 0;
    uint32_t lcPktMode = 0;
    uint32_t lcMoveMask = 0;
    uint32_t lcBtnDnMask = 0;
    uint32_t lcBtnUpMask = 0;
    int32_t lcInOrgX = 0, lcInOrgY = 0;
    int32_t lcInExtX = 0, lcInExtY = 0;
    int32_t lcOutOrgX = 0, lcOutOrgY = 0;
    int32_t lcOutExtX = 0, lcOutExtY = 0;
    int32_t lcSysOrgX = 0, lcSysOrgY = 0; // the screen area, in the layer's global pixels
    int32_t lcSysExtX = 0, lcSysExtY = 0;
    uint32_t lcSysMode = 0;
};

// What a device reports.
struct PlatTabletDevice {
    uint32_t pktData = 0; // items every cursor reports (PK_ masks)
    uint32_t csrData = 0; // items only some cursors report
    uint32_t firstCursor = 0;
    uint32_t cursorTypes = 0; // cursors firstCursor .. firstCursor + cursorTypes - 1
    PlatTabletAxis z, normalPressure, tangentPressure;
    PlatTabletAxis orientation[3]; // azimuth, altitude, twist
};

// What a cursor (a pen tip, an eraser, a puck) reports.
struct PlatTabletCursor {
    uint32_t pktData = 0; // items this cursor reports
    uint32_t type = 0;    // the hardware's type bits; 0 when unknown
    uint32_t physicalId = 0;
    uint32_t capabilities = 0; // CRC_ bits
};

// The driver. Context handles are never 0; a call on a handle that is not
// open does nothing and answers 0 or false.
class PlatTabletDriver {
  public:
    virtual ~PlatTabletDriver() = default;

    // The interface version: 0x0101 and later report TPS_INVERT and cursor
    // capabilities, 0x0102 and later cursor types.
    virtual uint16_t spec_version() const = 0;
    virtual PlatTabletContext default_context() const = 0;
    // False when there is no such device or cursor.
    virtual bool device(uint32_t index, PlatTabletDevice& out) const = 0;
    virtual bool cursor(uint32_t index, PlatTabletCursor& out) const = 0;

    // A context as asked (the driver keeps what it can honour): its handle,
    // or 0 when none can be opened.
    virtual uintptr_t open(const PlatTabletContext& context, bool enable) = 0;
    virtual bool get_context(uintptr_t handle, PlatTabletContext& out) const = 0;
    virtual void close(uintptr_t handle) = 0;
    // A disabled context queues no packets.
    virtual void enable(uintptr_t handle, bool on) = 0;
    virtual void overlap(uintptr_t handle, bool top) = 0;

    // The packet queue: its size in packets, and a new size (false, size
    // unchanged, when refused).
    virtual uint32_t queue_size(uintptr_t handle) const = 0;
    virtual bool set_queue_size(uintptr_t handle, uint32_t packets) = 0;
    virtual bool has_packets(uintptr_t handle) const = 0;
    // The newest packet, left queued.
    virtual bool peek_newest(uintptr_t handle, PlatTabletPacket& out) const = 0;
    // Removes the oldest packet into `out`.
    virtual bool take_oldest(uintptr_t handle, PlatTabletPacket& out) = 0;
};

// A driver of one device whose packets and proximity changes are posted to
// it by whoever reads the device (the X11 backend, a test).
class PlatTabletQueue : public PlatTabletDriver {
  public:
    struct Description {
        uint16_t specVersion = 0x0101;
        PlatTabletContext context; // the default context (device 0)
        PlatTabletDevice device;
        std::vector<PlatTabletCursor> cursors; // from device.firstCursor on
        uint32_t queueSize = 8;                // packets, at the start
        uint32_t largestQueue = 8192;          // larger sizes are refused
    };

    explicit PlatTabletQueue(Description description);

    uint16_t spec_version() const override;
    PlatTabletContext default_context() const override;
    bool device(uint32_t index, PlatTabletDevice& out) const override;
    bool cursor(uint32_t index, PlatTabletCursor& out) const override;
    uintptr_t open(const PlatTabletContext& context, bool enable) override;
    bool get_context(uintptr_t handle, PlatTabletContext& out) const override;
    void close(uintptr_t handle) override;
    void enable(uintptr_t handle, bool on) override;
    void overlap(uintptr_t handle, bool top) override;
    uint32_t queue_size(uintptr_t handle) const override;
    bool set_queue_size(uintptr_t handle, uint32_t packets) override;
    bool has_packets(uintptr_t handle) const override;
    bool peek_newest(uintptr_t handle, PlatTabletPacket& out) const override;
    bool take_oldest(uintptr_t handle, PlatTabletPacket& out) override;

    // The device side. A packet joins the queue of the open, enabled
    // context; a full queue drops it and counts it (dropped()).
    void post_packet(const PlatTabletPacket& packet);
    // A cursor came near (true) or went away: posts the proximity message
    // to the frame while a context is open.
    void post_proximity(bool entering);
    uint64_t dropped() const;

  private:
    bool is_open(uintptr_t handle) const { return handle != 0 && handle == handle_; }

    const Description description_;
    mutable std::mutex lock_;
    uintptr_t handle_ = 0; // the open context's, 0 when none
    uintptr_t lastHandle_ = 0;
    PlatTabletContext context_;
    bool enabled_ = false;
    uint32_t queueSize_;
    std::deque<PlatTabletPacket> queue_;
    uint64_t dropped_ = 0;
};

// The installed driver (null: none). Installing null removes it.
std::shared_ptr<PlatTabletDriver> plat_tablet_driver();
void plat_tablet_install(std::shared_ptr<PlatTabletDriver> driver);

// The layer's pointer in global screen pixels and whether its button (the
// left or the right one) is down now.
void plat_tablet_pointer(int32_t& x, int32_t& y);
bool plat_tablet_button_down();

// One input that moved the pointer or changed the button state, in global
// screen pixels: what the poller takes without a pen, so that a press and
// the moves after it keep their own points however late they are handled.
struct PlatPointerStep {
    uint64_t number = 0; // one more for each next step
    int32_t x = 0, y = 0;
    bool down = false;  // a button was down after it
    uint32_t ticks = 0; // when it came, as the event it made is stamped
};
// The oldest step kept after step `after`: false when there is none.
bool plat_tablet_pointer_step(uint64_t after, PlatPointerStep& out);
// The number of the last step (0 before any).
uint64_t plat_tablet_last_pointer_step();
