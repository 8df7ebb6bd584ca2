#pragma once
// A mutex and a condition variable for the watcher and its UI-thread handoff.
//
// Why not std::mutex directly: the Windows cross-compiler we build with
// (mingw-w64 with the "win32" thread model, GCC 12) has no std::mutex,
// std::condition_variable or std::thread. On Windows these wrap an SRWLOCK and
// a CONDITION_VARIABLE (both one pointer, all zero when idle, so the header
// needs no <windows.h>); elsewhere they are the standard ones.
#include <chrono>

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace tovane {

class TMonMutex {
 public:
  TMonMutex() = default;
  TMonMutex(const TMonMutex&) = delete;
  TMonMutex& operator=(const TMonMutex&) = delete;
#ifdef _WIN32
  void Lock();
  void Unlock();
#else
  void Lock() { m_.lock(); }
  void Unlock() { m_.unlock(); }
#endif

 private:
  friend class TMonCondition;
#ifdef _WIN32
  void* srw_ = nullptr;  // SRWLOCK
#else
  std::mutex m_;
#endif
};

class TMonLock {
 public:
  explicit TMonLock(TMonMutex& m) : m_(m) { m_.Lock(); }
  ~TMonLock() { m_.Unlock(); }
  TMonLock(const TMonLock&) = delete;
  TMonLock& operator=(const TMonLock&) = delete;

 private:
  friend class TMonCondition;
  TMonMutex& m_;
};

class TMonCondition {
 public:
  TMonCondition() = default;
  TMonCondition(const TMonCondition&) = delete;
  TMonCondition& operator=(const TMonCondition&) = delete;
  // Waits on `lock`'s mutex (held by the caller) until notified or until
  // `timeout` passed; wakes spuriously like any condition variable, so callers
  // loop on their own predicate.
#ifdef _WIN32
  void WaitFor(TMonLock& lock, std::chrono::milliseconds timeout);
  void NotifyAll();
#else
  void WaitFor(TMonLock& lock, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> held(lock.m_.m_, std::adopt_lock);
    cv_.wait_for(held, timeout);
    held.release();  // the TMonLock still owns the mutex
  }
  void NotifyAll() { cv_.notify_all(); }
#endif

 private:
#ifdef _WIN32
  void* cv_ = nullptr;  // CONDITION_VARIABLE
#else
  std::condition_variable cv_;
#endif
};

}  // namespace tovane
