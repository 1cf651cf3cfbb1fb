#pragma once

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/system_services.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "shell/agreement.h"

namespace tessaro {

class Program;

// What the program's windows reach the world through: the running program, the
// shared settings, the settings files and the agreement's files (both in the
// folder where the settings live, through the program's one file slot), the
// clock, the generator and the system's services. Built once, in main (tests and
// the benchmark build it with their fakes), and handed on by reference.
struct Services {
    Program& program;
    RaceSettings& settings;
    SettingsFiles& settingsFiles;
    AgreementFiles& agreementFiles;
    Clock& clock;
    Generator& generator;
    SystemServices system;
};

}  // namespace tessaro
