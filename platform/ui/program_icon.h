#pragma once

#include <QIcon>
#include <QImage>
#include <future>
#include <vector>

namespace tessaro {

// The program's icon as its windows show it, drawn at 16 to 128 pixels
// (":/images/icon-<size>.png"; the 256-pixel drawing is for the desktop's icon
// theme). A size is read from the program's resources only once something asks
// for a picture of it, so a start that shows the icon small reads one small
// picture; the icon offers every size all the same, to a window manager too.
// `readAhead`, when valid, brings the drawings ReadWindowIconDrawings() read on
// another thread: the icon takes them from there, waiting for them the first
// time it needs one, unless none were read.
QIcon ProgramIcon(std::shared_future<std::vector<QImage>> readAhead = {});

// Reads the drawing of every size a window is offered, smallest first. Reads
// pictures only, so any thread may call it once the application object exists.
std::vector<QImage> ReadWindowIconDrawings();

}  // namespace tessaro
