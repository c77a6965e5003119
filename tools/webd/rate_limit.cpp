// Token buckets and failure windows per client address, bounded in memory.
#include "rate_limit.h"

#include <algorithm>

namespace webd {

void RequestRate::prune(double now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double refilled = it->second.tokens + (now - it->second.last) * perSecond_;
    it = refilled >= burst_ ? buckets_.erase(it) : std::next(it);
  }
}

bool RequestRate::allow(const std::string& address, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxAddresses_) prune(now);
    // Still full of busy addresses: the newcomer waits until some are forgotten.
    if (buckets_.size() >= maxAddresses_) return false;
    it = buckets_.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& bucket = it->second;
  bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.last) * perSecond_);
  bucket.last = now;
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

bool LoginFailures::blocked(const std::string& address, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = counts_.find(address);
  if (it == counts_.end()) return false;
  if (now - it->second.windowStart >= window_) {
    counts_.erase(it);
    return false;
  }
  return it->second.failures >= limit_;
}

void LoginFailures::failed(const std::string& address, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(address);
  if (it != counts_.end() && now - it->second.windowStart >= window_) {
    counts_.erase(it);
    it = counts_.end();
  }
  if (it == counts_.end()) {
    if (counts_.size() >= maxAddresses_) {
      for (auto p = counts_.begin(); p != counts_.end();)
        p = now - p->second.windowStart >= window_ ? counts_.erase(p) : std::next(p);
    }
    // A table full of failing addresses keeps refusing none of the new ones: it only grows
    // up to its bound.
    if (counts_.size() >= maxAddresses_) return;
    it = counts_.emplace(address, Count{0, now}).first;
  }
  ++it->second.failures;
}

}  // namespace webd
