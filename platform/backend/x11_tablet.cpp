/*
 * Turns the XInput events of pen devices into tablet packets and proximity messages on one queue.
 * Opening asks the server for its devices, keeps those that classify as pens, selects their events
 * on the window and installs the queue as the tablet driver. Each X event then goes through the
 * handler, which finds the pen by device id, updates the axis values kept in it and posts a packet
 * built from them. Events carry only changed axes, so these kept values link one event to the next
 * and events must be handled in the order they arrive.
 */
#include "platform/backend/x11_tablet.h"

#include <X11/extensions/XInput.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "platform/backend/x11_connection.h"
#include "platform/plat_thread.h"

namespace {

// Finds `word` anywhere in the text, even inside a longer word. Only the text is lowered, so
// `word` must be given in lower case.
bool contains_word(std::string text, const char* word)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text.find(word) != std::string::npos;
}

// A valuator's value on 0..kOktX11PenAxisMax.
int32_t scaled(const OktX11PenValuator& v)
{
    // An absent axis reads as 0; the range test also keeps the division below from dividing by
    // zero.
    if (v.number < 0 || v.max <= v.min)
        return 0;
    // With a range of 0..1000 and a last value of 250, unit is 0.25 and the result 8191.75 rounds
    // to 8192. Values outside the range are clamped to its ends.
    const double unit = std::clamp((v.last - v.min) / (v.max - v.min), 0.0, 1.0);
    return int32_t(std::lround(unit * kOktX11PenAxisMax));
}

double radians(double angle)
{
    return angle * std::numbers::pi / 180;
}

double degrees(double angle)
{
    return angle * 180 / std::numbers::pi;
}

// Tilt towards +x (right) and +y (towards the user), in degrees, as azimuth
// clockwise from up and altitude above the tablet, in tenths of a degree.
void orientation_of(double tilt_x, double tilt_y, int32_t& azimuth, int32_t& altitude)
{
    // The tangent grows without bound towards 90 degrees, so the tilt stops at 89. The two
    // tangents are the pen's sideways lean per unit of height.
    const double tx = std::tan(radians(std::clamp(tilt_x, -89.0, 89.0)));
    const double ty = std::tan(radians(std::clamp(tilt_y, -89.0, 89.0)));
    // Upright has no direction; atan2 would make half a turn of the -0.
    double turn = tx == 0 && ty == 0 ? 0 : degrees(std::atan2(tx, -ty));
    // atan2 answers in -180..180: a pen leaning left gives -90, which becomes 270 and is stored as
    // 2700.
    if (turn < 0)
        turn += 360;
    // Rounding can reach a full turn: 359.97 degrees becomes 3600, which wraps to 0.
    azimuth = int32_t(std::lround(turn * 10)) % 3600;
    // An upright pen gives 900; a tilt of 30 degrees along one axis alone gives 600.
    altitude = int32_t(std::lround((90 - degrees(std::atan(std::hypot(tx, ty)))) * 10));
}

// The values array is packed: it has an entry only for each set mask bit. With bits 0 and 2 set,
// values[1] belongs to valuator 2.
void take_valuators(OktX11Pen& pen, const XIValuatorState& state)
{
    OktX11PenValuator* axes[] = {&pen.pressure, &pen.tiltX, &pen.tiltY, &pen.wheel};
    int value = 0;
    for (int bit = 0; bit < state.mask_len * 8; ++bit) {
        if (!XIMaskIsSet(state.mask, bit))
            continue;
        // An absent axis has number -1 and so matches no bit.
        for (OktX11PenValuator* axis : axes)
            if (axis->number == bit)
                axis->last = state.values[value];
        // Counts every set bit, also one that no axis uses, or later axes would read the wrong
        // entry.
        ++value;
    }
}

// The pen's buttons 1..4 (1 the tip) as packet bits 0..3, after the event.
uint32_t buttons_after(const XIDeviceEvent& e)
{
    // Button n is mask bit n but packet bit n - 1, so buttons 1 and 3 held give 0x5. The length
    // test keeps the read inside a short mask.
    uint32_t bits = 0;
    for (int button = 1; button <= 4; ++button)
        if (button < e.buttons.mask_len * 8 && XIMaskIsSet(e.buttons.mask, button))
            bits |= 1u << (button - 1);
    // The mask is the state before the event.
    if (e.detail >= 1 && e.detail <= 4) {
        if (e.evtype == XI_ButtonPress)
            bits |= 1u << (e.detail - 1);
        else if (e.evtype == XI_ButtonRelease)
            bits &= ~(1u << (e.detail - 1));
    }
    return bits;
}

} // namespace

bool OktX11ClassifyPen(int deviceId, const std::string& name,
                       const std::vector<OktX11ValuatorLabel>& valuators, OktX11Pen& out)
{
    OktX11Pen pen;
    pen.deviceId = deviceId;
    pen.eraser = contains_word(name, "eraser");
    const struct {
        const char* label;
        OktX11PenValuator OktX11Pen::*axis;
    } known[] = {{"Abs Pressure", &OktX11Pen::pressure},
                 {"Abs Tilt X", &OktX11Pen::tiltX},
                 {"Abs Tilt Y", &OktX11Pen::tiltY},
                 {"Abs Wheel", &OktX11Pen::wheel}};
    // The kept value starts at the axis minimum, so pressure scales to 0 until an event reports
    // it.
    for (const OktX11ValuatorLabel& v : valuators)
        for (const auto& k : known)
            if (v.label == k.label && v.max > v.min)
                pen.*k.axis = OktX11PenValuator{v.number, v.min, v.max, v.min};
    // Tilt is used only when both axes are there.
    if (pen.tiltX.number < 0 || pen.tiltY.number < 0)
        pen.tiltX = pen.tiltY = OktX11PenValuator{};
    // `out` is left untouched when the device is not a pen.
    if (pen.pressure.number < 0)
        return false;
    out = pen;
    return true;
}

bool OktX11PenPacket(OktX11Pen& pen, const XIDeviceEvent& e, uint32_t time, PlatTabletPacket& out)
{
    // Other events leave here before the pen's kept values or `out` change.
    if (e.evtype != XI_Motion && e.evtype != XI_ButtonPress && e.evtype != XI_ButtonRelease)
        return false;
    // Must run before the axes are read below, so that the packet has this event's values and the
    // earlier ones for axes it omits.
    take_valuators(pen, e.valuators);
    PlatTabletPacket p;
    p.status = pen.eraser ? TPS_INVERT : 0;
    p.time = time;
    // These numbers fit the description, where the first cursor is 1: the tip is entry 0 and the
    // eraser entry 1.
    p.cursor = pen.eraser ? 2 : 1;
    p.buttons = buttons_after(e);
    // Event positions have fractions, which the counts keep in part: 10.5 pixels becomes 168.
    p.x = int32_t(std::lround(e.event_x * kOktX11PenCountsPerPixel));
    p.y = int32_t(std::lround(e.event_y * kOktX11PenCountsPerPixel));
    p.normalPressure = scaled(pen.pressure);
    p.tangentPressure = scaled(pen.wheel);
    if (pen.tiltX.number >= 0) {
        orientation_of(pen.tiltX.last, pen.tiltY.last, p.azimuth, p.altitude);
        if (pen.eraser)
            p.altitude = -p.altitude; // the inverted end points away from the tablet
    }
    out = p;
    return true;
}

PlatTabletQueue::Description OktX11PenDescription(const std::vector<OktX11Pen>& pens, OktPoint screen)
{
    PlatTabletQueue::Description d;
    d.specVersion = 0x0101;
    d.context.lcDevice = 0;
    // A screen 1920 pixels wide gives an extent of 30720 counts.
    d.context.lcInExtX = int32_t(screen.h) * kOktX11PenCountsPerPixel;
    d.context.lcInExtY = int32_t(screen.v) * kOktX11PenCountsPerPixel;
    d.context.lcSysExtX = screen.h;
    d.context.lcSysExtY = screen.v;
    d.device.pktData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    d.device.firstCursor = 1;
    d.device.cursorTypes = 2; // the tip and the eraser
    d.device.normalPressure = {0, kOktX11PenAxisMax, 0, 0};
    d.cursors.resize(2);
    for (const OktX11Pen& pen : pens) {
        // Each cursor lists the optional items its own pens supply, while the device's csrData
        // gathers those of both cursors.
        uint32_t& items = d.cursors[pen.eraser ? 1 : 0].pktData;
        if (pen.tiltX.number >= 0) {
            items |= PK_ORIENTATION;
            d.device.csrData |= PK_ORIENTATION;
            // The ranges match what orientation_of yields, with the negative half of the altitude
            // for the eraser.
            d.device.orientation[0] = {0, 3600, 0, 10u << 16};
            d.device.orientation[1] = {-900, 900, 0, 10u << 16};
        }
        if (pen.wheel.number >= 0) {
            items |= PK_TANGENT_PRESSURE;
            d.device.csrData |= PK_TANGENT_PRESSURE;
            d.device.tangentPressure = {0, kOktX11PenAxisMax, 0, 0};
        }
    }
    d.cursors[1].capabilities = CRC_INVERT;
    return d;
}

struct OktX11Tablet::Device {
    OktX11Pen pen;
    XDevice* legacy = nullptr; // the XInput 1 handle its proximity events need
    int proximityIn = -1, proximityOut = -1;
};

OktX11Tablet::OktX11Tablet(OktX11Connection& x, int opcode) : x_(x), opcode_(opcode) {}

OktX11Tablet::~OktX11Tablet()
{
    // Removes the driver only while it is still this object's queue; one installed since then
    // stays.
    if (plat_tablet_driver() == queue_)
        plat_tablet_install(nullptr);
    if (x_.lost())
        return;
    for (Device& d : devices_)
        if (d.legacy)
            XCloseDevice(x_.display(), d.legacy);
}

std::unique_ptr<OktX11Tablet> OktX11Tablet::open(OktX11Connection& x, Window window, OktPoint screen)
{
    Display* display = x.display();
    int opcode = 0, first_event = 0, first_error = 0;
    // The opcode is kept because the handler recognises XInput 2 events by it.
    if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error))
        return nullptr;
    // Tells the server which version this client speaks and receives the one it supports, before
    // any other XInput 2 request.
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return nullptr;

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<OktX11Tablet> tablet(new OktX11Tablet(x, opcode));
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = info[i];
        if (device.use != XISlavePointer || !device.enabled)
            continue;
        std::vector<OktX11ValuatorLabel> valuators;
        for (int c = 0; c < device.num_classes; ++c) {
            if (device.classes[c]->type != XIValuatorClass)
                continue;
            const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
            // Relative axes have no fixed range to scale from, and an axis without a label atom
            // cannot be looked up by name.
            if (v->mode != XIModeAbsolute || v->label == None)
                continue;
            char* label = XGetAtomName(display, v->label);
            if (!label)
                continue;
            // The label is copied into a std::string here, so Xlib's buffer can be freed next.
            valuators.push_back({label, v->number, v->min, v->max});
            XFree(label);
        }
        Device d;
        if (OktX11ClassifyPen(device.deviceid, device.name ? device.name : "", valuators, d.pen))
            tablet->devices_.push_back(d);
    }
    XIFreeDeviceInfo(info);
    if (tablet->devices_.empty())
        return nullptr;

    std::vector<OktX11Pen> pens;
    std::vector<XEventClass> classes;
    for (Device& d : tablet->devices_) {
        pens.push_back(d.pen);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XIEventMask mask{d.pen.deviceId, int(sizeof bits), bits};
        XISelectEvents(display, window, &mask, 1);
        // Proximity is an XInput 1 event only.
        OktX11ErrorTrap trap(x);
        // The trap catches an X error from the open; such a pen still sends motion and buttons,
        // only without proximity.
        d.legacy = XOpenDevice(display, XID(d.pen.deviceId));
        if (trap.failed() || !d.legacy) {
            d.legacy = nullptr;
            continue;
        }
        // The macros fill in the event type and class; a class left at 0 means the device offers
        // no such event and is not selected.
        XEventClass in = 0, out = 0;
        ProximityIn(d.legacy, d.proximityIn, in);
        ProximityOut(d.legacy, d.proximityOut, out);
        if (in)
            classes.push_back(in);
        if (out)
            classes.push_back(out);
    }
    if (!classes.empty())
        XSelectExtensionEvent(display, window, classes.data(), int(classes.size()));
    // The queue is shared between this object, which posts to it, and the installed driver.
    tablet->queue_ = std::make_shared<PlatTabletQueue>(OktX11PenDescription(pens, screen));
    plat_tablet_install(tablet->queue_);
    return tablet;
}

bool OktX11Tablet::handle(XEvent& event)
{
    if (event.type == GenericEvent && event.xcookie.extension == opcode_) {
        // The event's data exists only after this call succeeds, and must then be freed before
        // returning.
        if (!XGetEventData(x_.display(), &event.xcookie))
            return false;
        bool taken = false;
        const auto* e = static_cast<const XIDeviceEvent*>(event.xcookie.data);
        for (Device& d : devices_) {
            PlatTabletPacket packet;
            if (d.pen.deviceId == e->deviceid && OktX11PenPacket(d.pen, *e, plat_tick_ms(), packet)) {
                queue_->post_packet(packet);
                taken = true;
            }
        }
        XFreeEventData(x_.display(), &event.xcookie);
        return taken;
    }
    for (const Device& d : devices_) {
        if (!d.legacy || (event.type != d.proximityIn && event.type != d.proximityOut))
            continue;
        const auto& p = reinterpret_cast<const XProximityNotifyEvent&>(event);
        // Pens can share the same proximity event type, so the device id decides whose event it
        // is.
        if (p.deviceid != XID(d.pen.deviceId))
            continue;
        queue_->post_proximity(event.type == d.proximityIn);
        return true;
    }
    return false;
}
