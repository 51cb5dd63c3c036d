#pragma once

#include "ListModel.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform {

class TScrollBar;

// What an item of the list offers assistive technology to do with it (open its folder): the
// action's name, the name a user hears, the keys that do the same, and what it does to the item
// in row `row`.
struct ItemAction {
    QString name;
    QString localizedName;
    QList<QKeySequence> keys;
    std::function<void(int row)> run;
};

// The list's focus holder: it has no visible area (width 0) yet takes the input focus, receives
// the keys and, while it has the focus, the mouse wheel wherever the pointer is in the
// application. Tab leaves the focus on it. It owns the ListModel and keeps its scroll bar in step.
// Of the model's events the grid itself follows ScrollChanged and CurrentChanged; Click and
// TopLeftChanged are for the program.
class TStringGrid : public QWidget {
    Q_OBJECT
  public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // The model the grid shows and moves: its own until it is given the program's.
    void SetModel(ListModel& model);
    [[nodiscard]] ListModel& Model() { return *model_; }
    [[nodiscard]] const ListModel& Model() const { return *model_; }
    void SetScrollBar(TScrollBar* bar);

    // What assistive technology is told beyond the row texts. The widgets that show the list:
    // its frame and one view per row of the 25-row window, whose places the items take. How many
    // rows are items (an empty category keeps one empty row that is none; without a count every
    // row is one) and the description of the item in a row.
    void SetViews(QWidget* frame, std::vector<QWidget*> rowViews);
    void SetItemDetails(std::function<int()> count, std::function<QString(int row)> description);
    void SetItemAction(ItemAction action) { itemAction_ = std::move(action); }
    [[nodiscard]] const ItemAction& GetItemAction() const { return itemAction_; }
    [[nodiscard]] int ItemCount() const;
    [[nodiscard]] QString ItemDescription(int row) const;
    [[nodiscard]] QWidget* Frame() const { return frame_; }
    [[nodiscard]] QWidget* RowView(int row) const; // nullptr for a row outside the window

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
    // Once the event that changed the current item is done, assistive technology hears the item
    // then current: one announcement however often the row moved on the way. When the list was
    // refilled meanwhile, it hears of a list renamed with new items first.
    void ScheduleAnnouncement();
    void Announce();

    ListModel ownModel_;
    ListModel* model_ = &ownModel_;
    TScrollBar* bar_ = nullptr;
    int wheelRemainder_ = 0; // eighths of a degree not yet making a whole notch
    QPointer<QWidget> frame_;
    std::vector<QPointer<QWidget>> rowViews_;
    std::function<int()> itemCount_;
    std::function<QString(int)> itemDescription_;
    ItemAction itemAction_;
    bool announcementDue_ = false;
    bool renewalDue_ = false; // the model was cleared for another list since the last announcement
    int announcedCount_ = -1; // items when last announced: a change renews the list's children
    QString announcedName_;   // the list's name when last announced
};

} // namespace platform
