#include <memory>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/generator.h"
#include "platform/program.h"
#include "platform/text_file.h"
#include "settings/race_settings.h"
#include "shell/mdi_form1.h"

int main(int argc, char* argv[]) {
    tessaro::Application app(argc, argv);
    tessaro::Program program(std::make_unique<tessaro::QtMessageBox>());
    app.SetProgram(&program);

    tessaro::RaceSettings settings;
    tessaro::TextFileSlot files;
    tessaro::SystemClock clock;
    std::unique_ptr<tessaro::ChaChaGenerator> generator;
    std::unique_ptr<tessaro::MDIForm1> frame;
    const bool started = program.Run([&] {
        generator = std::make_unique<tessaro::ChaChaGenerator>(
            tessaro::ChaChaGenerator::FromSystemEntropy());
        frame = std::make_unique<tessaro::MDIForm1>(program, settings, files,
                                                    tessaro::ProgramDirectory(), clock, *generator);
        frame->Load();
    });
    const int status = started ? program.Exec() : program.ExitStatus();
    app.SetProgram(nullptr);
    return status;
}
