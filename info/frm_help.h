#pragma once

#include <QAction>
#include <QLabel>
#include <QString>

#include "platform/system/shell.h"
#include "platform/ui/mdi_frame.h"

namespace tessaro {

class Program;

// The general help window, from the frame's "Help": where to find the
// publisher's other programs, who designed the game and whom to ask.
class frmhelp final : public MdiChild {
    Q_OBJECT

  public:
    // The link hands its address to `shell`.
    frmhelp(Program& program, Shell& shell);

  private:
    // The controls, as in the window's table.
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLink = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QAction* mnuExit = nullptr;
};

// The setup help window, from the setup window's "Help": advice on the odds, the
// track name and the horse speed, with a table of sample speeds. Only its "Exit"
// closes it.
class frmHelp1 final : public MdiChild {
    Q_OBJECT

  public:
    explicit frmHelp1(Program& program);

    // The sample speeds: seven lines joined by CR LF, lined up by blanks alone.
    static QString SampleSpeeds();

  private:
    // The controls, as in the window's table.
    QLabel* Label10 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QAction* mnuExit = nullptr;
};

}  // namespace tessaro
