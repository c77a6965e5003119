// NDC class list loading and NDC block layout.
#include "tools/mkdisc/ndc_blocks.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/disc_format.h"
#include "engine/ndc_format.h"
#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

namespace disc = talvo::disc;

// Stops at the first bad line and returns false, with the classes read before it still in the
// list. Callers therefore use the list only on success.
bool loadNdcClassList(const std::string& path, std::vector<NdcClass>& classes, std::string& error) {
  classes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": cannot open the NDC class list";
    return false;
  }
  char buffer[1024];
  long lineNumber = 0;
  bool good = true;
  while (good && std::fgets(buffer, sizeof buffer, file)) {
    ++lineNumber;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The number ends at the first tab or blank and the name begins after the whole run of them,
    // so names may hold blanks themselves. A line that starts with a blank gets an empty number
    // and is refused below.
    std::size_t split = line.find_first_of("\t ");
    NdcClass entry;
    entry.number = line.substr(0, split);
    if (split != std::string::npos) {
      split = line.find_first_not_of("\t ", split);
      if (split != std::string::npos) entry.name = line.substr(split);
    }
    const std::string& n = entry.number;
    const bool digitsOnly = !n.empty() && n.size() <= 3 && n.find_first_not_of("0123456789") == std::string::npos;
    // A subdivision has three digits, a point and one or two more digits: 913.6 and 913.65 pass,
    // while 91.3 and 913. do not.
    const bool subdivision = n.size() >= 5 && n.size() <= 6 && n[3] == '.' &&
                             n.substr(0, 3).find_first_not_of("0123456789") == std::string::npos &&
                             n.substr(4).find_first_not_of("0123456789") == std::string::npos;
    // Takes the offset of a bad byte, which the message leaves out. The limit of 254 bytes on the
    // name lets buildNdcBlocks store its length in a single byte.
    std::size_t bad = 0;
    if (!digitsOnly && !subdivision) {
      error = path + ": line " + std::to_string(lineNumber) + ": \"" + n + "\" is not a class number (9, 91, 913 or 913.6)";
      good = false;
    } else if (entry.name.empty() || entry.name.size() > 254 || !validCp932(entry.name, bad)) {
      error = path + ": line " + std::to_string(lineNumber) + ": the class name is missing, too long or not code page 932 text";
      good = false;
    } else {
      classes.push_back(entry);
    }
  }
  std::fclose(file);
  return good;
}

// Expects numbers in the form loadNdcClassList accepts, since their length picks the level and
// their digits the block. Within a block the classes keep the order of the list; nothing is sorted
// here.
bool buildNdcBlocks(const std::vector<NdcClass>& classes, NdcBlocks& blocks, std::string& error) {
  for (int d = 0; d < 4; ++d)
    blocks.levels[d].assign(static_cast<std::size_t>(talvo::ndc_table::blocksOfLevel(d)), std::string());
  std::set<std::string> seen;
  for (const NdcClass& entry : classes) {
    // A class listed twice would be shown twice in the look-up list.
    if (!seen.insert(entry.number).second) {
      error = "the class number \"" + entry.number + "\" is listed twice";
      return false;
    }
    const bool subdivision = entry.number.size() > 3;
    // The level is the count of digits before the last one, or 3 for a subdivision. Thus 9 goes to
    // level 0, block 0; 913 has the prefix 91 and goes to level 2, block 91; 913.6 goes to level
    // 3, block 913.
    const int d = subdivision ? 3 : static_cast<int>(entry.number.size()) - 1;
    const std::string prefix = entry.number.substr(0, static_cast<std::size_t>(d));
    const int n = prefix.empty() ? 0 : std::stoi(prefix);
    std::string number = entry.number;
    // Pads the number with blanks to the width of its level, as the entry holds a length byte for
    // the name but none for the number.
    number.resize(static_cast<std::size_t>(disc::ndcClassNumberSize(d)), ' ');
    std::string& block = blocks.levels[d][static_cast<std::size_t>(n)];
    const std::string bytes = number + static_cast<char>(entry.name.size()) + entry.name;
    // The extra byte keeps room for the end mark, which is added to each block after the last
    // class.
    if (block.size() + bytes.size() + 1 > static_cast<std::size_t>(disc::kBlockSize)) {
      error = "the classes below \"" + prefix + "\" do not fit in one 2048-byte NDC block";
      return false;
    }
    block += bytes;
  }
  // Blocks without classes get the end mark too and are filled up to full size. Block n of a level
  // can then be found by its position alone, n blocks after the start of the level.
  for (auto& level : blocks.levels)
    for (std::string& block : level) {
      block += static_cast<char>(disc::kNdcBlockEnd);
      block.resize(disc::kBlockSize, '\0');
    }
  return true;
}

// Padding once is enough: the blocks from buildNdcBlocks are whole, so each level ends where the
// next may begin.
void writeNdcBlocks(OutputFile& out, const NdcBlocks& blocks, DiscPosition starts[4]) {
  out.padToBlock();
  for (int d = 0; d < 4; ++d) {
    starts[d] = out.position();
    for (const std::string& block : blocks.levels[d]) out.write(block);
  }
}

bool writeNdcTableFile(const std::string& path, const std::vector<NdcClass>& classes, std::string& error) {
  NdcBlocks blocks;
  // The blocks are built before a file is created, so a bad class list leaves an existing table
  // file as it was.
  if (!buildNdcBlocks(classes, blocks, error)) return false;
  const std::string temporary = path + ".tmp";
  OutputFile out;
  if (!out.create(temporary)) {
    error = temporary + ": cannot create the NDC table file";
    return false;
  }
  // Holds the place of the header, whose pointers are known only once the blocks are written;
  // patch fills it in at offset 0.
  out.writeZeros(disc::kHeaderSize);
  DiscPosition starts[4];
  writeNdcBlocks(out, blocks, starts);
  unsigned char header[disc::kHeaderSize] = {};
  // A pointer takes three bytes at the place its slot has in kSlotPointerSlots, not at its slot
  // number. Slots outside the four NDC levels keep zero bytes.
  for (int i = 0; i < disc::kSlotPointerCount; ++i) {
    const int slot = disc::kSlotPointerSlots[i];
    if (slot >= talvo::ndc_table::kFirstSlot && slot < talvo::ndc_table::kFirstSlot + 4)
      disc::encodeBlockPointer(header + disc::kSlotPointersOffset + 3 * i, starts[slot - talvo::ndc_table::kFirstSlot]);
  }
  out.patch(0, header, sizeof header);
  if (!out.close()) {
    std::remove(temporary.c_str());
    error = path + ": write error";
    return false;
  }
  // The old file has to go first, because rename on Windows does not replace an existing file.
  std::remove(path.c_str());
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = path + ": cannot rename the finished NDC table file into place";
    return false;
  }
  return true;
}

}  // namespace mkdisc
