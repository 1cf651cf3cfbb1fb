#pragma once

#include <QIcon>

namespace tessaro {

// The program's icon as its windows show it, drawn at 16 to 128 pixels
// (":/images/icon-<size>.png"; the 256-pixel drawing is for the desktop's icon
// theme). A size is read from the program's resources only once something asks
// for a picture of it, so a start that shows the icon small reads one small
// picture; the icon offers every size all the same, to a window manager too.
QIcon ProgramIcon();

}  // namespace tessaro
