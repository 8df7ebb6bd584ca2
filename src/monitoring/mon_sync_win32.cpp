/*
 * Runs the Windows mutex and condition variable directly on their null-initialised pointer
 * members, which need no setup or cleanup call.
 */
#include <windows.h>

#include "monitoring/mon_sync.h"

namespace tovane {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "SRWLOCK is stored in one pointer");
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*), "CONDITION_VARIABLE is stored in one pointer");

void TMonMutex::Lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
void TMonMutex::Unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

void TMonCondition::WaitFor(TMonLock& lock, std::chrono::milliseconds timeout) {
  // The final 0 means the lock is held exclusively, as Lock takes it; it is held again on return,
  // even after a timeout.
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_),
                            reinterpret_cast<PSRWLOCK>(&lock.m_.srw_), static_cast<DWORD>(timeout.count()),
                            0);
}

void TMonCondition::NotifyAll() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }

}  // namespace tovane
