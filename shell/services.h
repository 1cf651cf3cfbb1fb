#pragma once

#include <filesystem>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/system_services.h"
#include "platform/system/text_file.h"
#include "settings/race_settings.h"

namespace tessaro {

class Program;

// What the program's windows reach the world through: the running program, the
// shared settings, the one file slot and the folder of the settings files, the
// clock, the generator and the system's services. Built once, in main (tests and
// the benchmark build it with their fakes), and handed on by reference.
struct Services {
    Program& program;
    RaceSettings& settings;
    TextFileSlot& files;
    std::filesystem::path directory;
    Clock& clock;
    Generator& generator;
    SystemServices system;
};

}  // namespace tessaro
