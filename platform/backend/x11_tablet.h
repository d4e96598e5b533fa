// platform/backend/x11_tablet.h: pen devices of the X server as the tablet
// driver.
//
// At open the backend looks through the server's input devices (XInput 2)
// for pointers with an absolute pressure valuator: pens, and erasers when
// the device's name says so. When it finds one it installs a tablet driver
// (plat_tablet.h) and feeds it from the devices' events: motion and buttons
// become packets, proximity events (XInput 1, which alone reports them)
// become the proximity message.
//
// Packets are in counts of 1/16 pixel of the layer's screen, so the tablet's
// mapping of counts to pixels is exact and the pen lands where the pointer
// is. Pressure and the wheel are scaled to 0..32767 from their valuators'
// ranges; tilt valuators are read as degrees and turned into azimuth (tenths
// of a degree clockwise from up) and altitude (tenths of a degree above the
// tablet, negative for the eraser). Packets are stamped with plat_tick_ms
// when the backend reads them. User-interface thread only.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/okt_types.h"
#include "platform/plat_tablet.h"

class OktX11Connection;

constexpr int32_t kOktX11PenCountsPerPixel = 16;
constexpr int32_t kOktX11PenAxisMax = 32767;

struct OktX11PenValuator {
    int number = -1; // -1: the device has none
    double min = 0, max = 0;
    double last = 0; // events carry only the valuators that changed
};

struct OktX11Pen {
    int deviceId = 0;
    bool eraser = false;
    OktX11PenValuator pressure, tiltX, tiltY, wheel;
};

// One valuator of a device as the server describes it.
struct OktX11ValuatorLabel {
    std::string label; // the name of its label atom ("Abs Pressure" ...)
    int number = 0;
    double min = 0, max = 0;
};

// A pen from a device's name and valuators: false when it has no absolute
// pressure valuator with a range.
bool OktX11ClassifyPen(int deviceId, const std::string& name,
                       const std::vector<OktX11ValuatorLabel>& valuators, OktX11Pen& out);

// The packet of one of the pen's XI2 events (motion, button press or
// release), stamped `time`; false for other events. Keeps the valuators'
// values in `pen`.
bool OktX11PenPacket(OktX11Pen& pen, const XIDeviceEvent& event, uint32_t time, PlatTabletPacket& out);

// The driver's description of the pens found on a screen of `screen` pixels.
PlatTabletQueue::Description OktX11PenDescription(const std::vector<OktX11Pen>& pens, OktPoint screen);

class OktX11Tablet {
  public:
    // Looks for pens; null when the server has no XInput 2 or no pen. A
    // tablet made installs its driver, and removes it when destroyed.
    static std::unique_ptr<OktX11Tablet> open(OktX11Connection& x, Window window, OktPoint screen);
    ~OktX11Tablet();
    OktX11Tablet(const OktX11Tablet&) = delete;
    OktX11Tablet& operator=(const OktX11Tablet&) = delete;

    // Takes an event of a pen into the driver: true when it was one.
    bool handle(XEvent& event);

  private:
    struct Device;
    OktX11Tablet(OktX11Connection& x, int opcode);

    OktX11Connection& x_;
    int opcode_;
    std::vector<Device> devices_;
    std::shared_ptr<PlatTabletQueue> queue_;
};
