// The window's designed layout, stored in twips (1/1440 inch) as it was drawn.
#pragma once

#include <QRect>
#include <QSize>

namespace app {

// 15 twips to the logical pixel at 96 pixels per inch; Qt scales logical pixels to the
// screen, so this one factor serves every display.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

namespace layout {
inline constexpr QSize clientArea(twipsToPixels(6360), twipsToPixels(3195)); // 424 x 213
inline constexpr QRect zembra1 = twipsRect(0, 0, 855, 375);                   // 57 x 25
inline constexpr QRect text1 = twipsRect(1080, 1440, 2415, 855);              // 161 x 57 at 72, 96
} // namespace layout

} // namespace app
