#pragma once

#include <QLabel>

#include "platform/ui/mdi_frame.h"

namespace tessaro {

// The welcome screen: a maximised backdrop with the title and the version. The
// user cannot close it; the frame loads and unloads it.
class frmWelcome final : public MdiChild {
    Q_OBJECT

  public:
    frmWelcome();

  private:
    // The controls, as in the window's table.
    QLabel* Label3 = nullptr;  // title
    QLabel* Label5 = nullptr;  // version
    QLabel* Label4 = nullptr;  // copyright
    QLabel* Label1 = nullptr;  // publisher
};

}  // namespace tessaro
