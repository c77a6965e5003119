// NDC class list (class number and name per line) and the NDC blocks built from it, for the
// database slots 12-15 and for the separate NDC table file.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/disc_writer.h"

namespace mkdisc {

struct NdcClass {
  std::string number;  // "9", "91", "913" or "913.6"
  std::string name;    // code page 932
};

// Reads a class list: one class per line, number, a tab (or blanks) and the name; empty
// lines and lines beginning with '#' are skipped. Errors name the line.
bool loadNdcClassList(const std::string& path, std::vector<NdcClass>& classes, std::string& error);

// The blocks of the four levels: level d has 10^d blocks of 2048 bytes; block n of level d
// holds the classes one level below the d-digit prefix of value n.
struct NdcBlocks {
  std::vector<std::string> levels[4];
};
bool buildNdcBlocks(const std::vector<NdcClass>& classes, NdcBlocks& blocks, std::string& error);

// Appends the blocks block-aligned to out; starts receives the position of each level.
void writeNdcBlocks(OutputFile& out, const NdcBlocks& blocks, DiscPosition starts[4]);

// Writes a separate NDC table file: a header with the pointers of slots 12-15, then the blocks.
bool writeNdcTableFile(const std::string& path, const std::vector<NdcClass>& classes, std::string& error);

}  // namespace mkdisc
