#pragma once

namespace tessaro {

// Lines and rectangle outlines show to a screen reader as graphics, link labels
// as labels it can press, and a top-level window of the program's own as a
// dialog named by its caption. Called once at start.
void InstallAccessibleRoles();

}  // namespace tessaro
