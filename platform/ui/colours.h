#pragma once

#include <QColor>

namespace tessaro {

// The fixed colours the windows are designed in, by the names the design gives
// them (red, green, blue).
inline constexpr QColor kBlack(0, 0, 0);
inline constexpr QColor kWhite(255, 255, 255);
inline constexpr QColor kGrey(128, 128, 128);
inline constexpr QColor kLightGrey(192, 192, 192);
inline constexpr QColor kRed(255, 0, 0);
inline constexpr QColor kBlue(0, 0, 255);
inline constexpr QColor kCyan(0, 255, 255);
inline constexpr QColor kLightCyan(192, 255, 255);
inline constexpr QColor kYellow(255, 255, 0);
inline constexpr QColor kLightYellow(255, 255, 128);
inline constexpr QColor kPink(255, 192, 255);
inline constexpr QColor kLightGreen(128, 255, 128);
inline constexpr QColor kMagenta(255, 0, 255);

// The standard light scheme's faces, where a theme's own colours would not do.
inline constexpr QColor kButtonFace(240, 240, 240);
inline constexpr QColor kAppWorkspace(171, 171, 171);

}  // namespace tessaro
