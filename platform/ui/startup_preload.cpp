/*
 * Loads fonts and window icon drawings on a second thread while the main thread gets on with the
 * start. Run() works in two stages: the font configuration at once, then, after ApplicationMade()
 * has handed over its flag under the mutex, the toolkit's font families and, if asked for, the
 * drawings. A promise for each stage tells waiting callers that it is done. On Windows the methods
 * do nothing.
 */
#include "platform/ui/startup_preload.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include "platform/ui/program_icon.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace tessaro {

#ifndef _WIN32

StartupPreload::StartupPreload()
    : fonts_(fontsRead_.get_future().share()),
      drawings_(drawingsRead_.get_future().share()),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

StartupPreload::~StartupPreload() {
    Finish();
}

void StartupPreload::Finish() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void StartupPreload::Run(std::stop_token stop) {
    FcInit();
    fontsRead_.set_value();

    std::unique_lock lock(mutex_);
    // Finish() ends this wait too, through the stop token; if the flag is still empty then, both
    // reads below are skipped.
    told_.wait(lock, stop, [this] { return iconEverySize_.has_value(); });
    const std::optional<bool> iconEverySize = iconEverySize_;
    lock.unlock();
    std::vector<QImage> drawings;
    try {
        // Not when the thread was stopped before the application object said.
        if (iconEverySize.has_value() && QGuiApplication::instance() != nullptr) {
            QFontDatabase::families();
        }
        if (iconEverySize.value_or(false)) {
            drawings = ReadWindowIconDrawings();
        }
    } catch (...) {
        // Out of memory: the main thread reads what it needs when it needs it.
        drawings.clear();
    }
    // Set even when the reads failed or were skipped, with an empty vector, because whoever takes
    // the drawings blocks until there is a value.
    drawingsRead_.set_value(std::move(drawings));
}

void StartupPreload::WaitForFontConfiguration() {
    fonts_.wait();
}

void StartupPreload::ApplicationMade(bool iconEverySize) {
    {
        const std::scoped_lock lock(mutex_);
        iconEverySize_ = iconEverySize;
    }
    told_.notify_one();
}

#else

StartupPreload::StartupPreload() = default;
StartupPreload::~StartupPreload() = default;

void StartupPreload::WaitForFontConfiguration() {}

void StartupPreload::ApplicationMade(bool) {}

void StartupPreload::Finish() {}

#endif

}  // namespace tessaro
