/*
 * Checks that colours and pen size belong to the port: a new port starts with its own defaults,
 * and switching between two ports brings back what was set.
 */
#include "platform/okt_colors.h"

#include <gtest/gtest.h>

#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"

TEST(PortDrawingState, EachPortKeepsItsOwnColoursAndPen)
{
    OktPort a, b;
    OktSetPort(&a);
    OktRGBColor color;
    OktGetForeColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0, 0, 0}));
    OktGetBackColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0xFFFF, 0xFFFF, 0xFFFF}));

    const OktRGBColor red{0xFFFF, 0, 0};
    OktRGBForeColor(&red);
    OktPenSize(3, 2);
    EXPECT_EQ(OktGetPenSize(), (OktPoint{2, 3}));

    OktSetPort(&b);
    OktGetForeColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0, 0, 0}));
    EXPECT_EQ(OktGetPenSize(), (OktPoint{1, 1}));

    OktSetPort(&a);
    OktGetForeColor(&color);
    EXPECT_EQ(color, red);
    OktPenNormal();
    EXPECT_EQ(OktGetPenSize(), (OktPoint{1, 1}));
    // Both ports are locals, so neither may stay current after the test returns.
    OktSetPort(nullptr);
}
