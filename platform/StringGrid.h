#pragma once

#include "ListModel.h"

#include <QWidget>

namespace platform {

class TScrollBar;

// The list's focus holder: it has no visible area (width 0) yet takes the input focus, receives
// the keys and, while it has the focus, the mouse wheel wherever the pointer is in the
// application. Tab leaves the focus on it. It owns the ListModel and keeps its scroll bar in step.
// Of the model's events the grid itself uses only OnScrollChanged; OnClick and OnTopLeftChanged
// are left for the window to assign.
class TStringGrid : public QWidget {
    Q_OBJECT
  public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    [[nodiscard]] ListModel& Model() { return model_; }
    [[nodiscard]] const ListModel& Model() const { return model_; }
    void SetScrollBar(TScrollBar* bar);

  signals:
    // Raised before the model applies the key.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void SyncScrollBar();
    void ApplyWheelDelta(int angleDeltaY);

    ListModel model_;
    TScrollBar* bar_ = nullptr;
    int wheelRemainder_ = 0; // eighths of a degree not yet making a whole notch
};

} // namespace platform
