#pragma once

namespace tessaro {

// The frame's backdrop: the child that stays maximised behind the others. Some
// windows put it away while they are open and bring it back as they close; they
// reach it through this, whatever window the frame keeps there.
class Backdrop {
  public:
    virtual ~Backdrop() = default;
    // Loads the backdrop; nothing when it is open.
    virtual void LoadBackdrop() = 0;
    // Unloads it; nothing when it is not open.
    virtual void UnloadBackdrop() = 0;
};

}  // namespace tessaro
