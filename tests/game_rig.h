#pragma once

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStringList>
#include <memory>
#include <string>

#include "fake_system.h"
#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/text_file.h"
#include "platform/ui/controls.h"
#include "race/form1.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "shell/agreement.h"
#include "shell/mdi_form1.h"
#include "shell/startup.h"
#include "temp_dir.h"
#include "ui_test_support.h"

namespace tessaro::testing {

// The program as it starts: settings files in a folder of their own, the frame
// loaded from them with its welcome screen, message boxes answered at once, and
// a generator with a fixed key, so every run deals alike.
class GameRig {
  public:
    // horse.dat's nine lines, and speed.dat's one.
    static constexpr char kHorseFile[] =
        "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n1\xbd\r\nCaf\xe9 Downs\r\n";
    static constexpr char kSpeedFile[] = "0\r\n";

    explicit GameRig(Generator* generator = nullptr, bool load = true)
        : generator_(generator != nullptr ? *generator : chacha_) {
        dir.Write("horse.dat", kHorseFile);
        dir.Write("speed.dat", kSpeedFile);
        if (load) {
            Load();
        }
    }

    bool Load() {
        return test.program.Run([this] { frame->Load(); });
    }

    Form1* OpenRace() {
        ControlNamed<QAction>(frame, "mnuStart")->trigger();
        return frame->Find<Form1>();
    }

    static QMdiSubWindow* SubWindow(QWidget* child) { return SubWindowOf(child); }

    TempDir dir;
    TestProgram test;
    RaceSettings settings;
    TextFileSlot files;
    SystemClock clock;
    FakeSystem system;

  private:
    ChaChaGenerator chacha_{ChaChaGenerator::Key{1, 2, 3, 4, 5, 6, 7, 8}};
    Generator& generator_;

  public:
    SettingsFiles settingsFiles{files, dir.path()};
    AgreementFiles agreementFiles{files, dir.path()};
    Services services{test.program, settings,   settingsFiles,    agreementFiles,
                      clock,        generator_, system.Services()};
    std::unique_ptr<MDIForm1> frame = std::make_unique<MDIForm1>(services);
};

// The captions of the frame's menu bar, as "Help Start SetUp About Exit".
inline std::string MenuBar(const MDIForm1& frame) {
    QStringList captions;
    for (const QAction* item : frame.menuBar()->actions()) {
        captions << item->text();
    }
    return captions.join(' ').toStdString();
}

// The program from its very start: the settings files, agree.dat and
// license.txt in a folder of their own, and the start-up that reads them.
class StartRig {
  public:
    static constexpr char kLicense[] = "Terms\r\nMore terms\r\n";

    explicit StartRig(const std::string& agree = "no\r\n", const std::string& license = kLicense) {
        dir.Write("horse.dat", GameRig::kHorseFile);
        dir.Write("speed.dat", GameRig::kSpeedFile);
        dir.Write("agree.dat", agree);
        dir.Write("license.txt", license);
    }

    // False when the start-up ended the program.
    bool Start() {
        return test.program.Run([this] { startup.Start(); });
    }

    TempDir dir;
    TestProgram test;
    RaceSettings settings;
    TextFileSlot files;
    SystemClock clock;
    ChaChaGenerator generator{ChaChaGenerator::Key{1, 2, 3, 4, 5, 6, 7, 8}};
    FakeSystem system;
    SettingsFiles settingsFiles{files, dir.path()};
    AgreementFiles agreementFiles{files, dir.path()};
    Services services{test.program, settings,  settingsFiles,    agreementFiles,
                      clock,        generator, system.Services()};
    Startup startup{services};
};

}  // namespace tessaro::testing
