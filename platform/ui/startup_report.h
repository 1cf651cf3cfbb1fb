#pragma once

#include <initializer_list>

namespace tessaro {

// The start-up measurement (platform/system/startup_report.h). When the
// environment asks for a report, the first paint of a window whose object name
// is among `windows` is timed once it has reached the screen; after a moment
// idle the resident memory is read, the report written and the event loop told
// to end with status 0. Without that, nothing is watched. Called once, after the
// application object is made and before the first window is shown.
void ReportStartupOnFirstPaint(std::initializer_list<const char*> windows);

}  // namespace tessaro
