#pragma once

class QStyle;

namespace tessaro {

// The program draws in the toolkit's own style, as the desktop or the user
// chose it, with one difference: the pictures of the standard buttons that the
// frame, its menu bar and every child window make for themselves (the menu
// bar's overflow button, a child's title-bar buttons and the items of its
// control menu) are read when first drawn, not when the window is made. Most
// are never drawn: the overflow button only shows when the menu bar is too
// narrow, and a maximised child has no title bar. Reading them at once would
// read every size of each, and with the first picture load every picture
// format the toolkit has a plugin for. Called once, after the application
// object is made and before any window.
//
// A default button is drawn as such but still: a style that pulses the default
// button of the active window (Windows' own does, redrawing it many times a
// second, a few percent of a processor under Wine) draws it once.
void InstallProgramStyle();

// The program's style over `base`, which it takes: what InstallProgramStyle
// installs over the toolkit's style.
QStyle* NewProgramStyle(QStyle* base);

}  // namespace tessaro
