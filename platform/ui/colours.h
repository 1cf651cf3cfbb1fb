#pragma once

#include <QColor>
#include <variant>

class QPalette;
class QWidget;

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

// The system colours, by role. They come from the palette, so they follow the
// user's colour settings, also while the program runs.
enum class SystemColour { ButtonFace, ButtonText, WindowText, ActiveTitleText, AppWorkspace };

// A fixed colour or a system colour.
using Colour = std::variant<QColor, SystemColour>;

QColor Resolve(const Colour& colour, const QPalette& palette);

// The window keeps the light colours it was designed in on a dark desktop as
// well: its system colours, and those of its controls, come from the desktop's
// theme while that is light, else from the standard light scheme. Called before
// its colours are set and its controls made.
void KeepLightScheme(QWidget& window);

// Gives a widget its background and text colours. System colours are looked up
// again whenever the application's palette changes. Two system colours that
// belong together follow the theme together; a system colour beside a fixed one
// comes from a light palette, so the text stays readable on a dark desktop.
void SetColours(QWidget& widget, Colour background, Colour text);
// Gives a widget another text colour and keeps the background it was given; a
// widget given no colours before takes the button face behind the text.
void SetTextColour(QWidget& widget, Colour text);

}  // namespace tessaro
