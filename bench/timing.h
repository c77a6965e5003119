// Timing of benchmark runs: the milliseconds of one call, and the median and 95th percentile
// of many.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct Spread {
  double median = 0, p95 = 0;
};

// The median and the 95th percentile of times (milliseconds; at least one).
inline Spread spreadOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t p95 = std::min(times.size() - 1, static_cast<std::size_t>(static_cast<double>(times.size()) * 0.95));
  return {times[times.size() / 2], times[p95]};
}

// The milliseconds call takes.
template <class Call>
double millisecondsOf(Call&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
