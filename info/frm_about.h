#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/system/system_services.h"
#include "platform/ui/mdi_frame.h"

namespace tessaro {

class Program;

// The About box: the title, the version, the publisher and a link to its home
// page, and a button that starts the system's information tool. Opening it puts
// the welcome screen away; "OK" brings the welcome screen back.
class frmAbout final : public MdiChild {
    Q_OBJECT

  public:
    // The frame puts its backdrop away while the box is open (its style says
    // so): the load unloads it, and "OK" brings it back.
    frmAbout(Program& program, SystemServices& system);

    // Starts the system information tool, or says that it is unavailable.
    void StartSysInfo();

  private:
    // The controls, as in the window's table.
    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblLink = nullptr;
    std::array<QWidget*, 2> Line1{};
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void OkClicked();

    Program& program_;
    SystemServices& system_;
};

}  // namespace tessaro
