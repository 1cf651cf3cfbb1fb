#include "shell/startup.h"

#include "platform/ui/program.h"
#include "shell/frm_agree.h"
#include "shell/mdi_form1.h"

namespace tessaro {

Startup::Startup(Program& program, RaceSettings& settings, TextFileSlot& files,
                 std::filesystem::path directory, Clock& clock, Generator& generator,
                 SystemServices system)
    : program_(program),
      settings_(settings),
      files_(files),
      directory_(std::move(directory)),
      clock_(clock),
      generator_(generator),
      system_(system) {}

Startup::~Startup() = default;

void Startup::Start() {
    gate_ = frmAgree::Load(
        program_, files_, directory_, [this] { LoadFrame(); }, [this] { Accepted(); });
}

void Startup::LoadFrame() {
    frame_ = std::make_unique<MDIForm1>(program_, settings_, files_, directory_, clock_, generator_,
                                        system_);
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
