/*
 * Checks IRECT point containment and union, the two rules that treat the default-constructed
 * rectangle as holding nothing.
 */
#include <gtest/gtest.h>

#include "igraphics/IGraphicsStructs.h"

namespace {

using iplug::igraphics::IRECT;

// The left and top edges are inside and the right and bottom edges are outside, so 29.99 counts as
// inside while 30 or 40 does not.
TEST(IRECT, ContainsIsHalfOpenAndTheZeroRectangleHoldsNothing) {
    const IRECT r(10, 20, 30, 40);
    struct Case {
        float x, y;
        bool inside;
    };
    for (const Case c : {Case{10, 20, true}, Case{29.99f, 39.99f, true}, Case{30, 25, false}, Case{15, 40, false},
                         Case{9.99f, 25, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside);
    }
    EXPECT_FALSE(IRECT().Contains(0, 0));
}

// A default IRECT is neutral on either side of Union, rather than pulling the result toward the
// origin.
TEST(IRECT, UnionSkipsTheZeroRectangle) {
    const IRECT a(10, 20, 30, 40), b(-5, 25, 20, 60);
    EXPECT_EQ(a.Union(b), IRECT(-5, 20, 30, 60));
    EXPECT_EQ(a.Union(IRECT()), a);
    EXPECT_EQ(IRECT().Union(b), b);
    // A rectangle at the origin with a size is not the zero rectangle.
    EXPECT_EQ(IRECT(0, 0, 5, 5).Union(a), IRECT(0, 0, 30, 40));
}

}  // namespace
