// Zebra peer: the generated records as Zebra input files, and counting over Z39.50 (ZOOM).
#pragma once

#include <cstdio>
#include <string>

#include "bench/peers/peer_queries.h"

namespace peers {

// Writes records as files of 50,000 SGML records each into folder (which must exist). Every
// title and reading suffix from a word start is its own element, indexed as a complete field,
// so a right-truncated search matches from word starts as our keys do.
class ZebraInput {
 public:
  explicit ZebraInput(std::string folder) : folder_(std::move(folder)) {}
  ~ZebraInput();
  ZebraInput(const ZebraInput&) = delete;
  ZebraInput& operator=(const ZebraInput&) = delete;
  bool add(const PeerRecord& record);
  bool finish();

 private:
  std::string folder_;
  std::FILE* file_ = nullptr;
  long written_ = 0;
  bool failed_ = false;
};

// The query in Zebra's prefix query notation (Bib-1 attributes).
std::string zebraQuery(const PeerQuery& query);

// A connection to a running zebrasrv.
class ZebraClient {
 public:
  ZebraClient() = default;
  ~ZebraClient();
  ZebraClient(const ZebraClient&) = delete;
  ZebraClient& operator=(const ZebraClient&) = delete;
  bool connect(const std::string& address, std::string& error);
  // Number of matching records, or -1 with error.
  long count(const PeerQuery& query, std::string& error);

 private:
  void* connection_ = nullptr;
};

}  // namespace peers
