// The record source of the formatter taken from the application's record cache.
#include "app/format/cache_source.h"

#include <vector>

namespace app {

RecordSource recordSourceOf(RecordCache& cache) {
  RecordSource source;
  source.hitCount = [&cache] { return cache.hitCount(); };
  source.fetch = [&cache](int hit, std::string& text) {
    std::vector<char> buffer(kRenderRecordBuffer);
    bool obtained = cache.recordOfHit(hit, buffer.data(), buffer.size());
    text = obtained ? buffer.data() : "";
    return obtained;
  };
  return source;
}

}  // namespace app
