#include "shell/startup.h"

#include "platform/ui/program.h"
#include "shell/frm_agree.h"
#include "shell/mdi_form1.h"

namespace tessaro {

Startup::Startup(Services& services) : services_(services) {}

Startup::~Startup() = default;

void Startup::Start() {
    gate_ = frmAgree::Load(
        services_.program, services_.agreementFiles, [this] { LoadFrame(); },
        [this] { Accepted(); });
}

void Startup::LoadFrame() {
    frame_ = std::make_unique<MDIForm1>(services_);
    frame_->Load();
}

void Startup::Accepted() {
    // The gate's own click handler is running: the window closes now and goes
    // once that handler has returned.
    gate_->hide();
    gate_.release()->deleteLater();
    LoadFrame();
}

}  // namespace tessaro
