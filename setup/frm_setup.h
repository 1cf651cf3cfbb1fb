#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "platform/ui/mdi_frame.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"

namespace tessaro {

class Program;

// The setup window: the eight odds values, the race track's name and the horse
// speed as the settings files hold them, and the command that stores them.
class frmSetUp final : public MdiChild {
    Q_OBJECT

  public:
    // The load shows what horse.dat and speed.dat hold and takes the odds and the
    // track name from horse.dat into `settings`; the step delay in `settings`
    // stays as it was. Throws the files' run-time errors.
    frmSetUp(Program& program, RaceSettings& settings, SettingsFiles& files);

  private:
    // The controls, as in the window's table.
    QLabel* Label1 = nullptr;
    std::array<QLineEdit*, kHorses> Text1{};
    QLineEdit* Text2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command1 = nullptr;
    QAction* mnuhelp = nullptr;
    QAction* mnuExit = nullptr;

    void SaveClicked();
    void ExitClicked();
    // After a refused save: the focus goes to the box of the field named.
    void FocusField(const std::string& field);

    Program& program_;
    RaceSettings& settings_;
    SettingsFiles& files_;
};

}  // namespace tessaro
