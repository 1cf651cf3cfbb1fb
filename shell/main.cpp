/*
 * Makes the program's long-lived objects, runs the start-up and then the event loop, and returns
 * the exit status. The start-up runs inside Program::Run, whose result decides whether the loop is
 * entered. The objects are handed on by reference, so they live in main, outside the lambda, for
 * as long as the loop runs.
 */
#include <memory>

#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/generator.h"
#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "platform/system/text_file.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop_shell.h"
#include "platform/ui/program.h"
#include "platform/ui/startup_report.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_folder.h"
#include "shell/agreement.h"
#include "shell/startup.h"

int main(int argc, char* argv[]) {
    tessaro::Application app(argc, argv);
    tessaro::Program program(std::make_unique<tessaro::QtMessageBox>());
    app.SetProgram(&program);
    // Only when tessaro-startup-bench asks for it.
    tessaro::ReportStartupOnFirstPaint({"frmWelcome", "frmAgree"});

    // Locals are destroyed in reverse order: the start-up with its windows goes first, then the
    // services and files they refer to, and the program and application last.
    tessaro::RaceSettings settings;
    tessaro::TextFileSlot files;
    tessaro::SystemClock clock;
    const std::unique_ptr<tessaro::Registry> registry = tessaro::SystemRegistry();
    tessaro::SystemProcessStarter processes;
    tessaro::ProgramShell shell;
    std::unique_ptr<tessaro::ChaChaGenerator> generator;
    std::unique_ptr<tessaro::SettingsFiles> settingsFiles;
    std::unique_ptr<tessaro::AgreementFiles> agreementFiles;
    std::unique_ptr<tessaro::Services> services;
    std::unique_ptr<tessaro::Startup> startup;
    const bool started = program.Run([&] {
        generator = std::make_unique<tessaro::ChaChaGenerator>(
            tessaro::ChaChaGenerator::FromSystemEntropy());
        // Beside the program when its folder holds its files and takes new ones,
        // else per user; settings saved later elsewhere are pointed out.
        const tessaro::SettingsFolder folder = tessaro::ChooseSettingsFolder(
            tessaro::SystemSettingsPlaces(tessaro::ProgramDirectory()));
        if (!folder.notice.empty()) {
            program.ShowMessage(tessaro::SystemText(folder.notice));
        }
        // Both share the one slot, so neither can count on a file staying open while the other
        // works.
        settingsFiles = std::make_unique<tessaro::SettingsFiles>(files, folder.folder);
        agreementFiles = std::make_unique<tessaro::AgreementFiles>(files, folder.folder);
        // The initialisers follow the order of the struct's fields, and the pointers dereferenced
        // here must have been filled above.
        services = std::make_unique<tessaro::Services>(
            tessaro::Services{program, settings, *settingsFiles, *agreementFiles, clock, *generator,
                              tessaro::SystemServices{*registry, processes, shell}});
        startup = std::make_unique<tessaro::Startup>(*services);
        startup->Start();
    });
    const int status = started ? program.Exec() : program.ExitStatus();
    // The application outlives the program, so it must drop its pointer before main's locals go.
    app.SetProgram(nullptr);
    return status;
}
