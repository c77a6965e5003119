// Sorts index entries into index, key, subkey and input order with bounded memory: entries
// collect in memory, go to sorted runs in scratch files when the budget is reached, and come
// back out through a merge of the runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

#include "tools/mkdisc/index_entries.h"

namespace mkdisc {

class EntrySorter {
 public:
  EntrySorter(const IndexPlan& plan, std::size_t memoryBudget) : plan_(plan), budget_(memoryBudget) {}
  ~EntrySorter();
  EntrySorter(const EntrySorter&) = delete;
  EntrySorter& operator=(const EntrySorter&) = delete;

  // sequence orders entries of equal keys (input order of the records).
  bool add(const IndexEntry& entry, std::uint64_t sequence);
  // Ends the input; the entries can then be read in order with next.
  bool finish();
  bool next(IndexEntry& entry);

  std::size_t runCount() const { return runs_.size(); }
  bool ok() const { return ok_; }
  // What went wrong, with the scratch file and the system's reason ("" while ok).
  const std::string& failure() const { return failure_; }

 private:
  bool fail(const std::string& what);
  std::string encode(const IndexEntry& entry, std::uint64_t sequence) const;
  void decode(const std::string& bytes, IndexEntry& entry) const;
  bool spill();
  bool readRun(std::size_t run, std::string& bytes);

  IndexPlan plan_;
  std::size_t budget_;
  std::size_t used_ = 0;
  std::vector<std::string> memory_;
  std::size_t memoryPosition_ = 0;
  std::vector<std::FILE*> runs_;
  std::vector<std::string> runPaths_;
  using Head = std::pair<std::string, std::size_t>;
  std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads_;
  bool ok_ = true;
  std::string failure_;
};

}  // namespace mkdisc
