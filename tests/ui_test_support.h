#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/program.h"

namespace tessaro::testing {

// The program's application object, which every widget test runs in.
inline Application& TheApplication() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

// A program whose message boxes are answered at once. It keeps what each box
// said, and can act while a box "is open" (before it is answered).
class TestProgram {
  public:
    TestProgram() : program(std::make_unique<Box>(*this)) { TheApplication().SetProgram(&program); }
    ~TestProgram() { TheApplication().SetProgram(nullptr); }

    Program program;
    std::vector<QString> messages;
    std::function<void(const QString&)> whileOpen;

  private:
    struct Box final : MessageBox {
        explicit Box(TestProgram& owner) : owner(owner) {}
        void Show(const QString& text) override {
            owner.messages.push_back(text);
            if (owner.whileOpen) {
                owner.whileOpen(text);
            }
        }
        TestProgram& owner;
    };
};

// Lets deferred deletions and other posted events run, as the event loop would.
inline void SettleEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The frame's sub-window around a child window, past the client area that
// scrolls it; null for a widget outside the frame.
inline QMdiSubWindow* SubWindowOf(const QWidget* child) {
    QWidget* w = child != nullptr ? child->parentWidget() : nullptr;
    while (w != nullptr && qobject_cast<QMdiSubWindow*>(w) == nullptr) {
        w = w->parentWidget();
    }
    return qobject_cast<QMdiSubWindow*>(w);
}

}  // namespace tessaro::testing
