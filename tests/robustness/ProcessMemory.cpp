/*
 * Measures this process's memory from /proc and the allocator, reading afresh on each call; for
 * the peak of one action, SettleMemory and ResetPeakResident come first, then PeakResidentBytes
 * before and after it.
 */
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <cstddef>
#include <malloc.h>
#include <unistd.h>

#ifdef CB_ASAN
// From the sanitizer's public interface (sanitizer/allocator_interface.h, not installed with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace robustness {

qint64 ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // "size resident shared ..." in pages
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) {
        return -1;
    }
    bool ok = false;
    const qint64 pages = fields[1].toLongLong(&ok);
    return ok ? pages * sysconf(_SC_PAGESIZE) : -1;
}

qint64 PeakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            bool ok = false;
            // From "VmHWM:   1234 kB" this takes 1234, returned as 1263616 bytes.
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

bool ResetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 HeapInUseBytes() {
#ifdef CB_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Blocks the allocator maps singly are counted in hblkhd, not in uordblks, so large buffers
    // need the second term.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

void SettleMemory() {
    // processEvents alone can leave deferred deletions pending outside an event loop, so they are
    // sent explicitly; trimming comes last, since only memory already freed can go back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    malloc_trim(0);
}

} // namespace robustness
