#pragma once

#include <QImage>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessaro {

// Work of the start that needs neither the display nor the main thread, done on
// a thread of its own while the toolkit connects to the display and the program
// reads its files. On Linux: fontconfig's start (its configuration files and
// the cache of every installed font), the largest single step of a start, which
// the toolkit would otherwise do on the main thread at its first need of a
// font; then, once the application object exists, the toolkit's font database
// (thread-safe: the main thread's first use of a font waits for it), and the
// drawings of the window icon that an X11 window manager is handed at a
// window's first showing. On Windows the system's font service needs no such
// start and a window asks for two small drawings only: no thread is started.
class StartupPreload {
  public:
    StartupPreload();
    // Ends as Finish() does.
    ~StartupPreload();
    StartupPreload(const StartupPreload&) = delete;
    StartupPreload& operator=(const StartupPreload&) = delete;

    // Returns once the font configuration has been read; the toolkit may use
    // fonts after that. (Two starts of it at once would each do the whole
    // work.)
    void WaitForFontConfiguration();

    // Said once the application object exists, at most once: the font
    // database is read next, then, when the window system wants every size of
    // the window icon at a window's first showing, the icon's drawings.
    void ApplicationMade(bool iconEverySize);

    // The window icon's drawings as ReadWindowIconDrawings() reads them, once
    // read; empty when none were read ahead, and no future at all on Windows
    // (either way the icon reads its own).
    std::shared_future<std::vector<QImage>> WindowIconDrawings() const { return drawings_; }

    // Stops what is left to do and waits for the thread to end; the
    // application object does so before it goes, as the thread uses it.
    void Finish();

  private:
#ifndef _WIN32
    void Run(std::stop_token stop);

    std::promise<void> fontsRead_;
    std::shared_future<void> fonts_;
    std::promise<std::vector<QImage>> drawingsRead_;
    std::mutex mutex_;
    std::condition_variable_any told_;
    std::optional<bool> iconEverySize_;
#endif
    std::shared_future<std::vector<QImage>> drawings_;
#ifndef _WIN32
    std::jthread thread_;  // last: it starts once everything above exists
#endif
};

}  // namespace tessaro
