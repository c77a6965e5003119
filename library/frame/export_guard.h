// Runs the body of an exported function so that no exception crosses the C interface.
#pragma once

#include <utility>

namespace talvo {

// Returns body(), or failure when body throws (bad_alloc included).
template <class Result, class Body>
Result guardExport(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

}  // namespace talvo
