// A file-read layer for benchmarks: counts the reads and bytes the disc readers ask for.
#pragma once

#include <cstdio>

#include "engine/disc_read.h"
#include "frame/context.h"

namespace bench {

// Install with install(ctx); every read of the disc engine on ctx then passes through here.
struct CountingReads {
  long long reads = 0;
  long long bytes = 0;
  talvo::FileReadLayer layer{&CountingReads::readAt, this};

  void install(talvo::Context& ctx) { talvo::setFileReadLayer(ctx, &layer); }
  void reset() { reads = bytes = 0; }

  static long long readAt(void* user, std::FILE* file, talvo::disc::DiscPosition position,
                          void* destination, std::size_t length) {
    auto* self = static_cast<CountingReads*>(user);
    const long long got = talvo::systemFileReadLayer().readAt(nullptr, file, position, destination, length);
    ++self->reads;
    if (got > 0) self->bytes += got;
    return got;
  }
};

}  // namespace bench
