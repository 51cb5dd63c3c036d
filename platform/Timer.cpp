#include "Timer.h"

#include "Application.h"

namespace platform {

TTimer::TTimer(QObject* parent, int intervalMs) : QObject(parent) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { emit Tick(); }); });
}

void TTimer::Start() {
    // QTimer::start() on an active timer would restart its interval.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void TTimer::Stop() {
    timer_.stop();
}

} // namespace platform
