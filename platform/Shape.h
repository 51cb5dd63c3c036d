#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A filled rectangle with a 2-pixel outline.
class TShape : public QWidget {
    Q_OBJECT
  public:
    TShape(QWidget* parent, const QColor& fill, const QColor& outline);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor fill_;
    QColor outline_;
};

// A plain container without a bevel; its children are placed by position.
class TPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent = nullptr);
};

} // namespace platform
