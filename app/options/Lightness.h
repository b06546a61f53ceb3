#pragma once
// Lighter and darker shades of a colour (0x00BBGGRR), for the options window's preview and the
// week view's shading. The percentage counts without its sign and at most 100: lightening by
// 100 gives white, darkening by 0 gives black, darkening by 100 leaves the colour as it is.
namespace hal::app {

int lighten(int colour, int percent);
int darken(int colour, int percent);

}  // namespace hal::app
