#pragma once

#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "platform/system/shell.h"

namespace tessaro {

// What the information windows ask of the operating system: the registry to find
// the system information tool, a way to start it, and the shell for web links.
struct SystemServices {
    Registry& registry;
    ProcessStarter& processes;
    Shell& shell;
};

}  // namespace tessaro
