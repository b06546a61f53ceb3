#include "options/Lightness.h"

#include <algorithm>
#include <cstdlib>

namespace hal::app {

namespace {

// Integer arithmetic throughout: the fraction as a double would put 0.29 × 100 a hair under
// 29 and shift some channels down by one.
int shade(int colour, int percent, bool lighter)
{
    const int p = std::min(std::abs(percent), 100);
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = (colour >> shift) & 0xFF;
        const int value = lighter ? channel + (255 - channel) * p / 100 : channel * p / 100;
        result |= value << shift;
    }
    return result;
}

}  // namespace

int lighten(int colour, int percent) { return shade(colour, percent, true); }
int darken(int colour, int percent) { return shade(colour, percent, false); }

}  // namespace hal::app
