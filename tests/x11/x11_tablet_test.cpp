// The X server's pen devices as tablet packets. A virtual X server offers no
// pen device (its only pointers are the core and the XTest ones), so the
// translation is checked on events built here, and the server only shows
// that a display without a pen installs no driver.
#include "platform/backend/x11_tablet.h"

#include <X11/extensions/XI2.h>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/plat_tablet.h"
#include "tests/x11/x11_fixture.h"

namespace {

// Valuators 2 pressure (0..2047), 3 and 4 tilt (-64..63), 5 the wheel (-900..899).
std::vector<OktX11ValuatorLabel> pen_valuators()
{
    // Each label gives a name, a valuator number and the least and greatest value. The position in
    // the list equals the number, and the tests below rely on that when they index the list to
    // spoil or drop one axis.
    return {{"Abs X", 0, 0, 44704},     {"Abs Y", 1, 0, 27940},     {"Abs Pressure", 2, 0, 2047},
            {"Abs Tilt X", 3, -64, 63}, {"Abs Tilt Y", 4, -64, 63}, {"Abs Wheel", 5, -900, 899}};
}

// An XI2 event of the pen with the valuators given (number, value).
class PenEvent {
  public:
    // The valuators must come in ascending number, because XI2 packs the values in the order of
    // the set mask bits: {3, 45}, {5, 899} sets bits 3 and 5 and stores 45, 899. Numbers must stay
    // below 16, since the mask has two bytes.
    PenEvent(int evtype, double x, double y, std::vector<std::pair<int, double>> valuators,
             uint8_t buttons_before = 0, int detail = 0)
    {
        event_.evtype = evtype;
        event_.event_x = x;
        event_.event_y = y;
        event_.detail = detail;
        for (const auto& [number, value] : valuators) {
            XISetMask(valuator_mask_, number);
            values_.push_back(value);
        }
        // The pointer to the values is taken after the loop, as push_back may move them. The event
        // points into this object: it is valid only while the object lives, and a copy would still
        // point at the original's arrays.
        event_.valuators = {int(sizeof valuator_mask_), valuator_mask_, values_.data()};
        // Bit n stands for button n, so 0x02 means button 1 was held. The mask is the state before
        // the event; the button that changes is in detail.
        button_mask_[0] = buttons_before;
        event_.buttons = {int(sizeof button_mask_), button_mask_};
    }
    const XIDeviceEvent& event() const { return event_; }

  private:
    XIDeviceEvent event_{};
    unsigned char valuator_mask_[2] = {};
    unsigned char button_mask_[1] = {};
    std::vector<double> values_;
};

TEST(X11PenClassify, APenNeedsAPressureValuator)
{
    OktX11Pen pen;
    ASSERT_TRUE(OktX11ClassifyPen(12, "Tablet Pen stylus", pen_valuators(), pen));
    EXPECT_EQ(pen.deviceId, 12);
    EXPECT_FALSE(pen.eraser);
    EXPECT_EQ(pen.pressure.number, 2);
    EXPECT_EQ(pen.tiltX.number, 3);
    EXPECT_EQ(pen.tiltY.number, 4);
    EXPECT_EQ(pen.wheel.number, 5);
    // The word is found whatever its case, and the pen filled above is used again, so the eraser
    // flag has to change from false.
    ASSERT_TRUE(OktX11ClassifyPen(13, "Tablet Pen ERASER", pen_valuators(), pen));
    EXPECT_TRUE(pen.eraser);

    std::vector<OktX11ValuatorLabel> mouse = {{"Rel X", 0, -1, -1}, {"Rel Y", 1, -1, -1}};
    EXPECT_FALSE(OktX11ClassifyPen(4, "Virtual core XTEST pointer", mouse, pen));
    std::vector<OktX11ValuatorLabel> flat = pen_valuators();
    flat[2].max = flat[2].min; // a pressure valuator without a range
    EXPECT_FALSE(OktX11ClassifyPen(5, "pen", flat, pen));
    std::vector<OktX11ValuatorLabel> one_tilt = pen_valuators();
    // Position 4 is "Abs Tilt Y"; the X axis left alone must be given up too, yet the device still
    // counts as a pen.
    one_tilt.erase(one_tilt.begin() + 4);
    ASSERT_TRUE(OktX11ClassifyPen(6, "pen", one_tilt, pen));
    EXPECT_EQ(pen.tiltX.number, -1) << "tilt needs both axes";
}

TEST(X11PenPacket, MotionCarriesPositionPressureTiltAndWheel)
{
    OktX11Pen pen;
    ASSERT_TRUE(OktX11ClassifyPen(12, "pen", pen_valuators(), pen));
    PlatTabletPacket p;
    // The pressure is 1023.5 / 2047 x 32767 = 16383.5, which rounds up to 16384. The wheel at its
    // least value, -900, must give 0.
    const PenEvent down(XI_ButtonPress, 100.25, 40.5, {{2, 1023.5}, {3, 0}, {4, 0}, {5, -900}}, 0, 1);
    ASSERT_TRUE(OktX11PenPacket(pen, down.event(), 777, p));
    EXPECT_EQ(p.time, 777u);
    EXPECT_EQ(p.cursor, 1u);
    EXPECT_EQ(p.status, 0u);
    EXPECT_EQ(p.buttons, 1u); // the tip went down with this event
    EXPECT_EQ(p.x, 1604);     // 100.25 x 16
    EXPECT_EQ(p.y, 648);
    EXPECT_EQ(p.normalPressure, 16384); // half of 0..2047 on 0..32767
    EXPECT_EQ(p.tangentPressure, 0);
    EXPECT_EQ(p.azimuth, 0);
    EXPECT_EQ(p.altitude, 900); // upright

    // Only the changed valuators come: the rest keep their last values.
    const PenEvent tilt_right(XI_Motion, 101, 40, {{3, 45}, {5, 899}}, 0x02);
    // The event carries no pressure, so 16384 can only come from what the pen object kept from the
    // packet before. That is why one pen serves the whole sequence, and why the order of these
    // events matters.
    ASSERT_TRUE(OktX11PenPacket(pen, tilt_right.event(), 778, p));
    EXPECT_EQ(p.buttons, 1u);
    EXPECT_EQ(p.normalPressure, 16384);
    EXPECT_EQ(p.tangentPressure, 32767);
    EXPECT_EQ(p.azimuth, 900);  // a quarter turn clockwise from up
    EXPECT_EQ(p.altitude, 450); // 45 degrees above the tablet

    // Tilt X is sent as 0 on purpose: left out, it would keep its 45 and turn the azimuth away
    // from 1800. A tilt of 30 leaves 90 - 30 = 60 degrees, 600 in tenths.
    const PenEvent tilt_back(XI_Motion, 101, 40, {{3, 0}, {4, 30}}, 0x02);
    ASSERT_TRUE(OktX11PenPacket(pen, tilt_back.event(), 779, p));
    EXPECT_EQ(p.azimuth, 1800); // towards the user
    EXPECT_EQ(p.altitude, 600);

    // Button 1 is still in the mask of its own release, so the packet must take it out by the
    // detail to reach 0.
    const PenEvent up(XI_ButtonRelease, 101, 40, {}, 0x02, 1);
    ASSERT_TRUE(OktX11PenPacket(pen, up.event(), 780, p));
    EXPECT_EQ(p.buttons, 0u);

    // Button 2 becomes bit 1 of the packet, value 2, as button 1 became bit 0.
    const PenEvent barrel(XI_ButtonPress, 101, 40, {}, 0x00, 2);
    ASSERT_TRUE(OktX11PenPacket(pen, barrel.event(), 781, p));
    EXPECT_EQ(p.buttons, 2u);

    // An event that is neither motion nor a button gives no packet.
    PenEvent other(XI_Enter, 0, 0, {});
    EXPECT_FALSE(OktX11PenPacket(pen, other.event(), 782, p));
}

TEST(X11PenPacket, TheEraserIsInvertedAndPointsAway)
{
    OktX11Pen eraser;
    ASSERT_TRUE(OktX11ClassifyPen(13, "pen eraser", pen_valuators(), eraser));
    PlatTabletPacket p;
    // With no tilt a pen reads 900; the eraser gives the same angle with its sign turned, and full
    // pressure reaches exactly 32767.
    const PenEvent e(XI_Motion, 0, 0, {{2, 2047}, {3, 0}, {4, 0}});
    ASSERT_TRUE(OktX11PenPacket(eraser, e.event(), 1, p));
    EXPECT_EQ(p.status, TPS_INVERT);
    EXPECT_EQ(p.cursor, 2u);
    EXPECT_EQ(p.altitude, -900);
    EXPECT_EQ(p.normalPressure, 32767);
}

TEST(X11PenDescription, MapsSixteenthsOfAPixelOntoTheScreen)
{
    OktX11Pen pen, eraser;
    ASSERT_TRUE(OktX11ClassifyPen(12, "pen", pen_valuators(), pen));
    std::vector<OktX11ValuatorLabel> pressure_only = {pen_valuators()[2]};
    ASSERT_TRUE(OktX11ClassifyPen(13, "eraser", pressure_only, eraser));
    // OktPoint takes the vertical part first, so this screen is 1024 wide and 768 high.
    const PlatTabletQueue::Description d = OktX11PenDescription({pen, eraser}, OktPoint{768, 1024});
    // The input extent is in packet units, 16 to a pixel, and the system extent in pixels: 16384
    // maps onto 1024.
    EXPECT_EQ(d.context.lcInExtX, 1024 * 16);
    EXPECT_EQ(d.context.lcInExtY, 768 * 16);
    EXPECT_EQ(d.context.lcSysExtX, 1024);
    EXPECT_EQ(d.context.lcSysExtY, 768);
    EXPECT_EQ(d.device.normalPressure.axMax, 32767);
    EXPECT_EQ(d.device.orientation[0].axMax, 3600);
    EXPECT_NE(d.device.orientation[1].axResolution, 0u);
    EXPECT_EQ(d.device.tangentPressure.axMax, 32767);
    ASSERT_EQ(d.cursors.size(), 2u);
    // The cursors follow the order of the pens passed in, each with the optional fields its own
    // device can fill.
    EXPECT_EQ(d.cursors[0].pktData, PK_ORIENTATION | PK_TANGENT_PRESSURE);
    EXPECT_EQ(d.cursors[1].pktData, 0u) << "the eraser has neither tilt nor wheel";
    EXPECT_EQ(d.cursors[1].capabilities, CRC_INVERT);
}

using X11TabletServer = X11Fixture;

TEST_F(X11TabletServer, ADisplayWithoutAPenInstallsNoDriver)
{
    EXPECT_EQ(plat_tablet_driver(), nullptr);
}

} // namespace
