#pragma once

#include <QString>

namespace tessaro {

// The program's one way of telling the user something: a modal box with the
// application title as caption, the text and an OK button, no icon. Show returns
// when the box is closed. Tests put their own in its place to answer the boxes.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void Show(const QString& text) = 0;
};

// The message box on screen.
class QtMessageBox final : public MessageBox {
  public:
    void Show(const QString& text) override;
};

}  // namespace tessaro
