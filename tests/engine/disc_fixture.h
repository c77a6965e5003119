// Helpers of the disc and database tests: scratch folders, hand-built header sectors, read layers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_read.h"

namespace disctest {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the test scratch directory, emptied of files written before.
inline std::string scratchFolder(const std::string& name) {
  std::string base = std::string(TALVO_TEST_TMP) + "/disc-" + name;
  std::string command = "rm -rf '" + base + "' && mkdir -p '" + base + "'";
  if (std::system(command.c_str()) != 0) return std::string();
  return base + "/";
}

inline void makeFolder(const std::string& path) { ::mkdir(path.c_str(), 0755); }

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

inline Bytes readFile(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  return bytes;
}

inline Bytes sector() { return Bytes(2048, 0); }

// Writes a 3-byte block number at offset, with the extension bit when extended.
inline void putBlock(Bytes& bytes, int offset, std::uint32_t block, bool extended = false) {
  bytes[offset] = static_cast<unsigned char>((block >> 16) & 0xFF);
  bytes[offset + 1] = static_cast<unsigned char>((block >> 8) & 0xFF);
  bytes[offset + 2] = static_cast<unsigned char>(block & 0xFF);
  if (extended) bytes[offset] |= 0x80;
}

inline void putText(Bytes& bytes, int offset, const std::string& text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// A header sector whose display name is in the first-choice area and, when extended, with
// the extended-items marker and value. Slot 0 points at block 3 so the header uses base 0.
inline Bytes identificationHeader(const std::string& name, bool extended = false) {
  Bytes s = sector();
  putBlock(s, 3, 3);
  putText(s, 0x2E0, name);
  if (extended) {
    s[0x202] = 0x02;
    s[0x205] = 0x01;
  }
  return s;
}

// A read layer that counts the reads and bytes, can fail from a given read on, and can cut
// every read short.
struct CountingLayer {
  int reads = 0;
  long long bytes = 0;
  int failFrom = -1;            // the read number (0-based) from which reads fail; -1 never
  std::size_t cutTo = 0;        // 0 = whole reads
  std::vector<std::pair<long long, std::size_t>> requests;  // position, length of each read
  talvo::FileReadLayer layer{&CountingLayer::readAt, this};

  static long long readAt(void* user, std::FILE* file, talvo::disc::DiscPosition position, void* destination,
                          std::size_t length) {
    auto* self = static_cast<CountingLayer*>(user);
    const int number = self->reads++;
    self->requests.emplace_back(position, length);
    if (self->failFrom >= 0 && number >= self->failFrom) return -1;
    if (self->cutTo != 0 && length > self->cutTo) length = self->cutTo;
    const long long got = talvo::systemFileReadLayer().readAt(nullptr, file, position, destination, length);
    if (got > 0) self->bytes += got;
    return got;
  }
};

// Bytes of a patterned file: every byte depends on its position, so misplaced copies show.
inline Bytes patterned(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 7) ^ (i >> 11));
  return bytes;
}

}  // namespace disctest
