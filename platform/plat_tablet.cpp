/*
 * Runs an in-memory driver for one pen device and keeps the process-wide slot for the installed
 * driver. The device side posts packets into a bounded queue; the tablet side opens a context and
 * takes them out by handle. A mutex in the driver guards its handle, context, enabled flag, queue
 * and drop count, while the description is const and read without it. Proximity bypasses the queue
 * and goes out as a native message. The remaining functions forward pointer and button queries to
 * the input layer.
 */
#include "platform/plat_tablet.h"

#include "platform/okt_input.h"
#include "platform/okt_native.h"

namespace {

struct InstalledDriver {
    std::mutex lock;
    std::shared_ptr<PlatTabletDriver> driver;
};

// Built on first use, so a call during another file's static initialisation finds it ready.
InstalledDriver& installed()
{
    static InstalledDriver d;
    return d;
}

} // namespace

// The parameter has been moved from by the time queueSize_ is set, so its value comes from
// description_, which is declared earlier and thus initialised first.
PlatTabletQueue::PlatTabletQueue(Description description)
    : description_(std::move(description)), queueSize_(description_.queueSize)
{
}

uint16_t PlatTabletQueue::spec_version() const
{
    return description_.specVersion;
}

PlatTabletContext PlatTabletQueue::default_context() const
{
    return description_.context;
}

bool PlatTabletQueue::device(uint32_t index, PlatTabletDevice& out) const
{
    if (index != description_.context.lcDevice)
        return false;
    out = description_.device;
    return true;
}

bool PlatTabletQueue::cursor(uint32_t index, PlatTabletCursor& out) const
{
    const uint32_t first = description_.device.firstCursor;
    // The first test keeps the subtraction from wrapping. With firstCursor 2 and three cursors,
    // indexes 2 to 4 pass and 5 fails.
    if (index < first || index - first >= description_.cursors.size())
        return false;
    out = description_.cursors[index - first];
    return true;
}

uintptr_t PlatTabletQueue::open(const PlatTabletContext& context, bool enable)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (handle_ != 0 || context.lcDevice != description_.context.lcDevice)
        return 0; // one context at a time, on the one device
    // Counting up from the last handle makes a stale one fail is_open instead of reaching the next
    // context.
    handle_ = ++lastHandle_;
    context_ = context;
    enabled_ = enable;
    queue_.clear();
    return handle_;
}

bool PlatTabletQueue::get_context(uintptr_t handle, PlatTabletContext& out) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!is_open(handle))
        return false;
    out = context_;
    return true;
}

void PlatTabletQueue::close(uintptr_t handle)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!is_open(handle))
        return;
    handle_ = 0;
    enabled_ = false;
    queue_.clear();
}

void PlatTabletQueue::enable(uintptr_t handle, bool on)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // Packets already queued stay readable while the context is disabled.
    if (is_open(handle))
        enabled_ = on;
}

void PlatTabletQueue::overlap(uintptr_t, bool)
{
    // One context on the device: it is always the top one.
}

uint32_t PlatTabletQueue::queue_size(uintptr_t handle) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return is_open(handle) ? queueSize_ : 0;
}

bool PlatTabletQueue::set_queue_size(uintptr_t handle, uint32_t packets)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!is_open(handle) || packets == 0 || packets > description_.largestQueue)
        return false;
    queueSize_ = packets;
    // Shrinking discards the newest packets, in line with post_packet, which keeps the older ones
    // when full.
    while (queue_.size() > queueSize_)
        queue_.pop_back();
    return true;
}

bool PlatTabletQueue::has_packets(uintptr_t handle) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return is_open(handle) && !queue_.empty();
}

bool PlatTabletQueue::peek_newest(uintptr_t handle, PlatTabletPacket& out) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!is_open(handle) || queue_.empty())
        return false;
    out = queue_.back();
    return true;
}

bool PlatTabletQueue::take_oldest(uintptr_t handle, PlatTabletPacket& out)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!is_open(handle) || queue_.empty())
        return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void PlatTabletQueue::post_packet(const PlatTabletPacket& packet)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (handle_ == 0 || !enabled_)
        return;
    if (queue_.size() >= queueSize_) {
        ++dropped_; // the driver keeps the older packets, as a full queue does
        return;
    }
    queue_.push_back(packet);
}

void PlatTabletQueue::post_proximity(bool entering)
{
    uint32_t message = 0;
    uintptr_t handle = 0;
    {
        // Both values are copied under the lock and posted after its release, so the message call
        // does not run with lock_ held. A disabled context gets the message too.
        const std::lock_guard<std::mutex> hold(lock_);
        if (handle_ == 0)
            return;
        message = context_.lcMsgBase + kPlatTabletProximityOffset;
        handle = handle_;
    }
    // Near in context and in hardware; both words clear when it left.
    OktPostNativeMessage(nullptr, message, handle, entering ? 0x00010001 : 0);
}

uint64_t PlatTabletQueue::dropped() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return dropped_;
}

std::shared_ptr<PlatTabletDriver> plat_tablet_driver()
{
    InstalledDriver& d = installed();
    const std::lock_guard<std::mutex> hold(d.lock);
    // The caller's copy keeps the driver alive even if another is installed meanwhile.
    return d.driver;
}

void plat_tablet_install(std::shared_ptr<PlatTabletDriver> driver)
{
    InstalledDriver& d = installed();
    const std::lock_guard<std::mutex> hold(d.lock);
    // If the slot held the last reference, the old driver is destroyed here under the lock, so its
    // destructor must not call plat_tablet_driver or plat_tablet_install.
    d.driver = std::move(driver);
}

void plat_tablet_pointer(int32_t& x, int32_t& y)
{
    const OktPoint where = OktInputPointer();
    x = where.h;
    y = where.v;
}

bool plat_tablet_button_down()
{
    return OktInputButton();
}

bool plat_tablet_pointer_step(uint64_t after, PlatPointerStep& out)
{
    // Passing each returned number as the next `after` walks the kept steps in order.
    OktPointerStep step;
    if (!OktInputPointerStepAfter(after, step))
        return false;
    out = PlatPointerStep{step.number, step.where.h, step.where.v, step.down, step.ticks};
    return true;
}

uint64_t plat_tablet_last_pointer_step()
{
    return OktInputLastPointerStep();
}
