/*
 * Keeps a current row and a 25-row window over a list whose row count is independent of how many
 * texts are stored. Keys become a target window and a target row, applied through MoveTopRow and
 * SetRow, while the wheel goes through SetRow alone. SetRow pulls the window along with the row,
 * but moving the window leaves the row where it is, so the current row can lie outside the window.
 */
#include "ListModel.h"

#include <algorithm>

namespace platform {

int ListModel::MaxTopRow() const {
    return std::max(0, rowCount_ - WindowRows);
}

int ListModel::LastWindowRow() const {
    return std::min(topRow_ + WindowRows - 1, rowCount_ - 1);
}

void ListModel::SetRowCount(int n) {
    n = std::max(n, 1);
    if (n == rowCount_) {
        return;
    }
    rowCount_ = n;
    // The row is corrected before the window. With 100 rows, top 70 and row 90, a cut to 50 gives
    // row 49 and top 49, which the next check lowers to 25. Click is not raised here.
    if (row_ >= n) {
        row_ = n - 1;
        BringRowIntoWindow();
        emit CurrentChanged();
    }
    if (topRow_ > MaxTopRow()) {
        topRow_ = MaxTopRow();
        emit TopLeftChanged();
    }
    emit ScrollChanged();
}

bool ListModel::SetRow(int r) {
    if (r == row_) {
        return true;
    }
    if (r < 0 || r >= rowCount_) {
        return false;
    }
    row_ = r;
    BringRowIntoWindow();
    emit CurrentChanged();
    emit Click();
    return true;
}

void ListModel::SetTopRow(int top) {
    // The scroll bar's thumb is put back on TopRow even when TopRow stays.
    if (!MoveTopRow(std::clamp(top, 0, MaxTopRow()))) {
        emit ScrollChanged();
    }
}

void ListModel::SetText(int r, const QString& text) {
    if (r < 0) {
        return;
    }
    if (static_cast<size_t>(r) >= texts_.size()) {
        // Text() reads a missing entry as empty, so storing an empty text needs no growth.
        if (text.isEmpty()) {
            return;
        }
        texts_.resize(static_cast<size_t>(r) + 1);
    }
    if (texts_[static_cast<size_t>(r)] == text) {
        return;
    }
    texts_[static_cast<size_t>(r)] = text;
    if (r == row_) {
        emit CurrentChanged();
    }
}

QString ListModel::Text(int r) const {
    if (r < 0 || static_cast<size_t>(r) >= texts_.size()) {
        return {};
    }
    return texts_[static_cast<size_t>(r)];
}

void ListModel::ClearTexts() {
    // Must be read before the texts go, as it decides whether the current row's text changes.
    const bool currentHadText = !Text(row_).isEmpty();
    texts_.clear();
    emit Cleared();
    if (currentHadText) {
        emit CurrentChanged();
    }
}

void ListModel::ApplyKey(ListKey key, bool ctrl) {
    // One row less than the window, so a page keeps one row in view; a list of 10 rows gives 9, a
    // single row gives 1.
    const int page = std::max(1, std::min(WindowRows - 1, rowCount_ - 1 - topRow_));
    int top = topRow_;
    int row = row_;
    switch (key) {
    case ListKey::Up:
        if (ctrl) {
            top -= 1;
        } else {
            row -= 1;
        }
        break;
    case ListKey::Down:
        if (ctrl) {
            top += 1;
        } else {
            row += 1;
        }
        break;
    case ListKey::PageUp:
        if (ctrl) {
            row = topRow_;
        } else {
            top -= page;
            row -= page;
        }
        break;
    case ListKey::PageDown:
        if (ctrl) {
            row = LastWindowRow();
        } else {
            top += page;
            row += page;
        }
        break;
    case ListKey::Home:
        if (ctrl) {
            row = 0;
        }
        break;
    case ListKey::End:
        if (ctrl) {
            row = rowCount_ - 1;
        }
        break;
    case ListKey::Other:
        break;
    }
    // The window moves first, while Row still holds the old row.
    MoveTopRow(std::clamp(top, 0, MaxTopRow()));
    SetRow(std::clamp(row, 0, rowCount_ - 1));
}

void ListModel::ApplyWheel(int notchesTowardsUser) {
    // Each notch is its own SetRow, so each row passed raises Click; notches beyond either end do
    // nothing.
    for (; notchesTowardsUser > 0; --notchesTowardsUser) {
        if (row_ < rowCount_ - 1) {
            SetRow(row_ + 1);
        }
    }
    for (; notchesTowardsUser < 0; ++notchesTowardsUser) {
        if (row_ > 0) {
            SetRow(row_ - 1);
        }
    }
}

void ListModel::BringRowIntoWindow() {
    int top = topRow_;
    if (row_ < topRow_) {
        top = row_;
    } else if (row_ > topRow_ + WindowRows - 1) {
        // The smallest move that shows the row: top 0 and row 30 give top 6, the window being 6 to
        // 30.
        top = row_ - (WindowRows - 1);
    }
    MoveTopRow(top);
}

bool ListModel::MoveTopRow(int top) {
    if (top == topRow_) {
        return false;
    }
    topRow_ = top;
    emit TopLeftChanged();
    emit ScrollChanged();
    return true;
}

} // namespace platform
