/*
 * Checks lighten and darken against shades worked out by hand, and checks that percentages above
 * 100 or below zero give the same results as their limits. Colours are packed integers, and each
 * case is traced through both functions.
 */
#include "options/Lightness.h"

#include <gtest/gtest.h>

namespace hal::app {
namespace {

// Packs red into the low byte, green into the next and blue into the third. This matches the
// colour values that lighten and darken take and return.
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Holds one input colour and percentage with the two expected results, so the shared loop can
// check both directions.
struct ShadeCase {
    int colour;
    int percent;
    int lighter;
    int darker;
};

// Worked by hand: lighter channel = c + (255 - c) * p / 100, darker = c * p / 100, both cut
// to whole numbers, p without its sign and at most 100.
TEST(Lightness, TableOfShades)
{
    // Trace of the first row: red 128 lightens to 128 + 127 * 50 / 100 = 191 (63.5 cut to 63) and
    // darkens to 64; green 159 gives 207 and 79. The 29% row gives 100 + 155 * 29 / 100 = 144 and
    // 255 * 29 / 100 = 73.
    const ShadeCase cases[] = {
        {rgb(128, 159, 230), 50, rgb(191, 207, 242), rgb(64, 79, 115)},
        {rgb(128, 159, 230), 0, rgb(128, 159, 230), rgb(0, 0, 0)},
        {rgb(128, 159, 230), 100, rgb(255, 255, 255), rgb(128, 159, 230)},
        {rgb(128, 159, 230), 150, rgb(255, 255, 255), rgb(128, 159, 230)},  // as 100
        {rgb(128, 159, 230), -50, rgb(191, 207, 242), rgb(64, 79, 115)},    // as 50
        {rgb(100, 0, 255), 29, rgb(144, 73, 255), rgb(29, 0, 73)},
        {rgb(0, 0, 0), 33, rgb(84, 84, 84), rgb(0, 0, 0)},
    };
    for (const ShadeCase& c : cases) {
        // Tags any failure with the case's packed colour and percentage, since the loop has no
        // other way to tell the rows apart.
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " percent " << c.percent);
        EXPECT_EQ(lighten(c.colour, c.percent), c.lighter);
        EXPECT_EQ(darken(c.colour, c.percent), c.darker);
    }
}

// At 100% darken keeps every channel (c * 100 / 100 = c), so 150 must return the colour unchanged;
// the negative cases show the sign is dropped.
TEST(Lightness, ClampedPercentagesMatchTheirLimits)
{
    for (int colour : {rgb(1, 2, 3), rgb(255, 170, 85), rgb(235, 235, 0)}) {
        EXPECT_EQ(lighten(colour, 150), lighten(colour, 100));
        EXPECT_EQ(darken(colour, 150), colour);
        EXPECT_EQ(lighten(colour, -50), lighten(colour, 50));
        EXPECT_EQ(darken(colour, -50), darken(colour, 50));
    }
}

}  // namespace
}  // namespace hal::app
