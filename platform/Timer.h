#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// An interval timer. Starting a running timer leaves its schedule alone; starting a stopped one
// schedules its first tick one interval later.
class TTimer : public QObject {
    Q_OBJECT
  public:
    TTimer(QObject* parent, int intervalMs);
    void Start();
    void Stop();
    [[nodiscard]] bool Running() const { return timer_.isActive(); }
    // Milliseconds until the next tick; -1 when stopped.
    [[nodiscard]] int RemainingTime() const { return timer_.remainingTime(); }

  signals:
    void Tick();

  private:
    QTimer timer_;
};

} // namespace platform
