#include "platform/ui/startup_preload.h"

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
    thread_.request_stop();
}

void StartupPreload::Run(std::stop_token stop) {
    FcInit();
    fontsRead_.set_value();

    std::unique_lock lock(mutex_);
    told_.wait(lock, stop, [this] { return everySize_.has_value(); });
    const bool wanted = everySize_.value_or(false);
    lock.unlock();
    std::vector<QImage> drawings;
    if (wanted) {
        try {
            drawings = ReadWindowIconDrawings();
        } catch (...) {
            // Out of memory: the icon reads its drawings itself when asked.
            drawings.clear();
        }
    }
    drawingsRead_.set_value(std::move(drawings));
}

void StartupPreload::WaitForFontConfiguration() {
    fonts_.wait();
}

void StartupPreload::ReadWindowIcon(bool everySize) {
    {
        const std::scoped_lock lock(mutex_);
        everySize_ = everySize;
    }
    told_.notify_one();
}

#else

StartupPreload::StartupPreload() = default;
StartupPreload::~StartupPreload() = default;

void StartupPreload::WaitForFontConfiguration() {}

void StartupPreload::ReadWindowIcon(bool) {}

#endif

}  // namespace tessaro
