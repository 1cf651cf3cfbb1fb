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

    QLabel* Label3;  // title
    QLabel* Label5;  // version
    QLabel* Label4;  // copyright
    QLabel* Label1;  // publisher
};

}  // namespace tessaro
