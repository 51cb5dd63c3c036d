#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace platform {

enum class ListKey { Up, Down, PageUp, PageDown, Home, End, Other };

// The item list's content and position: row texts, RowCount, the current row Row and the first
// row of the 25-row window TopRow. No widget: the grid control and the scroll bar drive it.
class ListModel : public QObject {
    Q_OBJECT
  public:
    static constexpr int WindowRows = 25;

    explicit ListModel(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] int RowCount() const { return rowCount_; }
    [[nodiscard]] int Row() const { return row_; }
    [[nodiscard]] int TopRow() const { return topRow_; }
    [[nodiscard]] int MaxTopRow() const;
    [[nodiscard]] int LastWindowRow() const;

    void SetRowCount(int n); // 0 or fewer gives 1 row
    bool SetRow(int r);      // false when refused (outside the rows)
    void SetTopRow(int top); // limited to 0..MaxTopRow
    void SetText(int r, const QString& text);
    [[nodiscard]] QString Text(int r) const; // empty past the last row
    void ClearTexts();

    void ApplyKey(ListKey key, bool ctrl);   // the key table of the list
    void ApplyWheel(int notchesTowardsUser); // one row per notch

  signals:
    // Raised synchronously inside the operation that causes them.
    void Click();          // Row changed by the set-current-row operation
    void TopLeftChanged(); // TopRow changed
    void ScrollChanged();  // RowCount or TopRow changed: the scroll bar follows
    // Row or the current row's text changed, by any operation: assistive technology follows it.
    void CurrentChanged();
    // The texts were cleared: the rows are to hold another list.
    void Cleared();

  private:
    // Moves TopRow so that Row lies in the window; raises TopLeftChanged when it moved.
    void BringRowIntoWindow();
    // Sets an already limited TopRow; raises the events when it changed.
    bool MoveTopRow(int top);

    std::vector<QString> texts_;
    int rowCount_ = 5;
    int row_ = 0;
    int topRow_ = 0;
};

} // namespace platform
