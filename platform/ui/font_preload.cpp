/*
 * Starts FcInit on its own thread, which Wait joins; on Windows neither happens.
 */
#include "platform/ui/font_preload.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace tessaro {

#ifndef _WIN32

FontConfigurationPreload::FontConfigurationPreload() : thread_([] { FcInit(); }) {}

void FontConfigurationPreload::Wait() {
    // Joining twice would throw, so later calls just return.
    if (thread_.joinable()) {
        thread_.join();
    }
}

#else

FontConfigurationPreload::FontConfigurationPreload() = default;

void FontConfigurationPreload::Wait() {}

#endif

}  // namespace tessaro
