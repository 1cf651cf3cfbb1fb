#pragma once

#ifndef _WIN32
#include <thread>
#endif

namespace tessaro {

// Reads the system's font configuration on a thread of its own, from the moment
// it is made until Wait(). On Linux that is fontconfig's start: its
// configuration files and the cache of every installed font, the largest single
// step of a start. Left to the toolkit, it would happen on the main thread at
// the first need of a font, after the connection to the display; made before
// the application object, it runs while the toolkit connects. On Windows the
// system's font service needs no such start, and nothing is read.
class FontConfigurationPreload {
  public:
    FontConfigurationPreload();

    // Returns once the configuration has been read. The toolkit may use fonts
    // after that: two starts of the configuration at once would both do the
    // whole work.
    void Wait();

  private:
#ifndef _WIN32
    std::jthread thread_;
#endif
};

}  // namespace tessaro
