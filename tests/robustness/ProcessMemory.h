#pragma once

#include <QtGlobal>

// CB_ASAN: built with AddressSanitizer (GCC or clang), where memory is counted differently and
// everything runs slower.
#if defined(__SANITIZE_ADDRESS__)
#define CB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CB_ASAN 1
#endif
#endif

namespace robustness {

// Resident memory of this process now, in bytes (from /proc/self/statm); -1 when unknown.
[[nodiscard]] qint64 ResidentBytes();

// The highest resident memory since the process started or since the last ResetPeakResident
// (VmHWM in /proc/self/status), in bytes; -1 when unknown.
[[nodiscard]] qint64 PeakResidentBytes();

// Starts a new peak at the present resident memory; false where the kernel does not allow it.
bool ResetPeakResident();

// Heap memory the program holds now, in bytes: what the allocator has handed out and not had
// back. Under AddressSanitizer, whose quarantine keeps freed memory resident for a while, this is
// the measure of growth that resident memory cannot be.
[[nodiscard]] qint64 HeapInUseBytes();

// Lets deferred deletions run and hands freed heap pages back to the system, so that what
// remains resident is what the program still holds.
void SettleMemory();

} // namespace robustness
