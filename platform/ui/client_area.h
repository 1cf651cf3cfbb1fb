#pragma once

#include <QScrollArea>

class QCloseEvent;
class QResizeEvent;

namespace tessaro {

class MdiChild;

// A child window's client area. It shows the child's design where the design
// puts it and, once the design no longer fits (a small window, a large zoom),
// scrolls it as a document scrolls, keeping the control with the focus in view.
// To the frame's sub-window it stands for the child: it carries the child's
// caption and passes a close on to it.
class ClientArea final : public QScrollArea {
    Q_OBJECT

  public:
    explicit ClientArea(MdiChild& child);
    ~ClientArea() override;

    MdiChild& Child() const noexcept { return child_; }
    // The child's design changed its size (a zoom, a screen of another DPI):
    // the scroll bars follow at once, and the focused control stays in view.
    void DesignResized();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Scrolls the least that shows the whole control, or its top left corner
    // where it is larger than the area. (ensureWidgetVisible would settle for
    // a text box's caret.)
    void ShowFocused(QWidget* focused);

    MdiChild& child_;
};

}  // namespace tessaro
