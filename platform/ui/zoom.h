#pragma once

#include <array>

namespace tessaro {

// A child window's zoom: the factor its design is drawn at (twips.h), set by
// the frame's view keys and never stored. Its operations are MdiChild's (Zoom,
// StepZoom, ResetZoom, FitToWindow), the keys are the frame's; zoom.cpp holds
// them all.

// The zooms that the zoom keys step through.
inline constexpr std::array kZoomSteps{1.0, 1.25, 1.5, 2.0, 2.5, 3.0};

}  // namespace tessaro
