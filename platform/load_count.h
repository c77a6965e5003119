// A process-wide resource that its first user sets up and its last user takes down (the
// internet libraries, whichever system provides them).
#pragma once

#include <mutex>

namespace platform {

class LoadCount {
 public:
  // Holds the resource once more; the first hold sets it up with setUp, which returns false
  // when it cannot. False when the caller holds nothing.
  template <class SetUp>
  bool acquire(SetUp setUp) {
    std::lock_guard<std::mutex> lock(gate_);
    if (count_ == 0 && !setUp()) return false;
    ++count_;
    return true;
  }
  // Gives up one hold; the last one takes the resource down with tearDown. A release without
  // a hold does nothing.
  template <class TearDown>
  void release(TearDown tearDown) {
    std::lock_guard<std::mutex> lock(gate_);
    if (count_ == 0 || --count_ > 0) return;
    tearDown();
  }

 private:
  std::mutex gate_;
  int count_ = 0;
};

}  // namespace platform
