#pragma once

#include <filesystem>
#include <memory>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/system_services.h"
#include "platform/system/text_file.h"
#include "settings/race_settings.h"

namespace tessaro {

class MDIForm1;
class Program;
class frmAgree;

// The program's start: the licence gate while the agreement waits for an answer,
// then the frame. It owns both windows.
class Startup {
  public:
    Startup(Program& program, RaceSettings& settings, TextFileSlot& files,
            std::filesystem::path directory, Clock& clock, Generator& generator,
            SystemServices system);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Loads the licence gate, which either shows itself or goes straight on to the
    // frame. Throws the files' run-time errors.
    void Start();

    // The gate while it is open, and the frame once it is loaded; else null.
    frmAgree* Gate() const { return gate_.get(); }
    MDIForm1* Frame() const { return frame_.get(); }

  private:
    void LoadFrame();
    void Accepted();

    Program& program_;
    RaceSettings& settings_;
    TextFileSlot& files_;
    std::filesystem::path directory_;
    Clock& clock_;
    Generator& generator_;
    SystemServices system_;
    std::unique_ptr<frmAgree> gate_;
    std::unique_ptr<MDIForm1> frame_;
};

}  // namespace tessaro
