#pragma once

#include <QAction>
#include <QLabel>
#include <QString>

#include "platform/system/shell.h"
#include "platform/ui/mdi_frame.h"

namespace tessaro {

// The general help window, from the frame's "Help": where to find the
// publisher's other programs, who designed the game and whom to ask.
class frmhelp final : public MdiChild {
    Q_OBJECT

  public:
    // The link hands its address to `shell`.
    explicit frmhelp(Shell& shell);

    QLabel* Label1;
    QLabel* Label3;
    QLabel* lblLink;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QAction* mnuExit;
};

// The setup help window, from the setup window's "Help": advice on the odds, the
// track name and the horse speed, with a table of sample speeds. Only its "Exit"
// closes it.
class frmHelp1 final : public MdiChild {
    Q_OBJECT

  public:
    frmHelp1();

    // The sample speeds: seven lines joined by CR LF, lined up by blanks alone.
    static QString SampleSpeeds();

    QLabel* Label10;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QAction* mnuExit;
};

}  // namespace tessaro
