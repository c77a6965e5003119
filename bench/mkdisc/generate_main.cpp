// tlmkgen: writes N synthetic tagged records (code page 932) recombined from the sample.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/mkdisc/record_generator.h"

// Writes a chosen number of synthetic records to a file as tagged text. Records are made and
// written one at a time, so memory use does not grow with the count, and the same count, seed and
// sample files give the same output.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tlmkgen COUNT OUTPUT [SEED]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  mkdisc::ValuePools pools;
  std::string error;
  if (count <= 0 || !mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "tlmkgen: %s\n", count <= 0 ? "COUNT must be above 0" : error.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  mkdisc::RecordGenerator generator(pools, count, seed);
  mkdisc::SourceRecord record;
  while (generator.next(record, error)) {
    const std::string text = mkdisc::taggedText(record);
    std::fwrite(text.data(), 1, text.size(), out);
  }
  // fclose writes out what is still buffered, so a failure at that point, such as a full disk,
  // gives status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
