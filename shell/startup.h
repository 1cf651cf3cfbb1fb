#pragma once

#include <memory>

#include "shell/services.h"

namespace tessaro {

class MDIForm1;
class frmAgree;

// The program's start: the licence gate while the agreement waits for an answer,
// then the frame. It owns both windows.
class Startup {
  public:
    explicit Startup(Services& services);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Loads the licence gate, which either shows itself or goes straight on to the
    // frame. Throws the files' run-time errors.
    void Start();

    // The gate while it is open, and the frame once it is loaded; else null.
    frmAgree* Gate() const { return gate_.get(); }
    MDIForm1* Frame() const { return frame_.get(); }

  private:
    void LoadFrame();
    void Accepted();

    Services& services_;
    std::unique_ptr<frmAgree> gate_;
    std::unique_ptr<MDIForm1> frame_;
};

}  // namespace tessaro
