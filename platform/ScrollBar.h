#pragma once

#include <QScrollBar>

namespace platform {

// The list scroll bar: arrows step TopRow by one and repeat while held; a press in the track or a
// thumb drag moves only the thumb, and TopRow follows when the left button is released. It never
// takes the focus and hands it back to the list after every use. Only the left button acts; the
// wheel and the context menu are not its own.
class TScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit TScrollBar(QWidget* parent = nullptr);
    void SetFocusTarget(QWidget* target);
    // What releasing the thumb dragged to `value` does: TopRow follows, the list gets the focus.
    void DragTo(int value);

  signals:
    void TopRowRequested(int topRow);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void OnAction(int action);
    void Released();

    QWidget* focusTarget_ = nullptr;
};

} // namespace platform
