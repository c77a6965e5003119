// Builder run: records pass, sorted index pass, order tables, NDC blocks, header, rename.
#include "tools/mkdisc/database_builder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/disc_format.h"
#include "engine/list_file_format.h"
#include "engine/order_table_format.h"
#include "records/record_format.h"
#include "shared/cp932.h"
#include "shared/integrity_file.h"
#include "tools/mkdisc/disc_writer.h"
#include "tools/mkdisc/entry_sorter.h"
#include "tools/mkdisc/interrupt_cleanup.h"
#include "tools/mkdisc/ndc_blocks.h"
#include "tools/mkdisc/record_encoder.h"

namespace mkdisc {

namespace disc = talvo::disc;

namespace {

// toupper is undefined for negative values, and a byte above 0x7F is negative where char is
// signed, so each byte passes through unsigned char first.
std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// compare() clamps the length to the end of text, so a text shorter than the prefix simply
// compares unequal.
bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// directory + separator + name. A final 0x5C may be the second byte of a two-byte character
// (表, ソ), so the directory is walked character by character to see what really ends it.
std::string joinPath(const std::string& directory, const std::string& name) {
  // An empty directory stands for the current one; adding a slash here would turn the name into a
  // path from the root.
  if (directory.empty()) return name;
  bool endsWithSeparator = false;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(directory[i]);
    // The flag is set anew for each character, so after the loop it tells about the last one. For
    // a folder ending in 表 (0x95 0x5C) it is false at 0x95, the next line skips the 0x5C, and a
    // slash is added; for "out\" it stays true and nothing is added.
    endsWithSeparator = b == '/' || b == '\\';
    if (cp932::isLeadByte(b)) ++i;
  }
  return endsWithSeparator ? directory + name : directory + "/" + name;
}

// The record layout level readers derive: the level's slots are always written.
int derivedRecordLevel(const BuildOptions& options, bool zarpone) {
  // A level other than 1, 3 or 4 counts as 0 here, while the raise added below is looked up with
  // the level as given.
  const int level = options.level == 1 || options.level == 3 || options.level == 4 ? options.level : 0;
  return level + disc::levelSwitches(level, zarpone).recordLevelRaise;
}

}  // namespace

// Works from the options alone, so validateOptions and DatabaseBuild, which each call it, get the
// same switches for the same options.
LayoutSwitches layoutSwitchesFor(const BuildOptions& options) {
  LayoutSwitches s;
  // The prefix and catalog tests see the kind in upper case, so a kind given in lower case is
  // classed the same way; the file names themselves keep the given spelling.
  const std::string kind = upperCase(options.kind);
  s.zarpone = startsWith(kind, disc::kZarponePrefix);
  s.catalogFile = disc::needsCatalogFile(kind);
  const disc::LevelSwitches level = disc::levelSwitches(options.level, s.zarpone);
  s.fourDigitYears = level.fourDigitYears;
  s.materialBits = level.materialBits;
  // Any of the three opens the extended table here. validateOptions insists on keywords for the
  // other two, so in a validated build this equals options.keywords.
  s.extendedTable = options.keywords || options.level == 4 || options.standardNumberWidth == 10;
  const auto layout = talvo::record_format::layoutFor(options.formatLetter, derivedRecordLevel(options, s.zarpone));
  s.layoutB = layout == talvo::record_format::Layout::B;
  s.inverted = talvo::record_format::invertedFor(options.formatLetter);
  // A base of 0 means the level has no alternative slots, and the slot numbers keep the defaults
  // of LayoutSwitches. The NDL class slot is copied after this block so that it follows the NDC
  // slot if that moves.
  if (const int base = disc::alternativeSlotBase(options.level)) {
    s.publisherSlot = base;
    s.ndcSlot = base + disc::kAlternativeNdcOffset;
    s.yearSlot = base + disc::kAlternativeYearOffset;
  }
  // NDC and NDL class share one index (one header pointer for both slots).
  s.ndlClassSlot = s.ndcSlot;
  s.agencySlot = options.level == 4 ? disc::kSlotAgencyLevel4 : disc::kSlotAgency;
  return s;
}

// Reports the first rule broken. The order counts: the table base, level and key width are checked
// before layoutSwitchesFor and planIndexes are asked to work with them.
bool validateOptions(const BuildOptions& options, std::string& error) {
  if (!options.wordDictionary.empty() && !wordAnalysisBuiltIn()) {
    error = "this build has no word analysis: build without a word dictionary (--no-word-analysis)";
    return false;
  }
  // The kind is joined to the output folder and is the base of the companion file names, so a
  // separator or a drive colon in it would make the files land somewhere else.
  if (options.kind.empty() || options.kind.find_first_of("/\\:") != std::string::npos) {
    error = "the kind \"" + options.kind + "\" is not a file name";
    return false;
  }
  if (options.tableBase != 0 && options.tableBase != disc::kNewLayoutTableBase) {
    error = "the header table base must be 0 or 512";
    return false;
  }
  if (options.level != 0 && options.level != 1 && options.level != 3 && options.level != 4) {
    error = "the index layout level must be 0, 1, 3 or 4";
    return false;
  }
  if (options.standardNumberWidth != 0 && options.standardNumberWidth != 5 && options.standardNumberWidth != 10) {
    error = "the standard-number index key width must be 5 or 10";
    return false;
  }
  if ((options.level == 4 || options.standardNumberWidth == 10) && !options.keywords) {
    error = "level 4 and the 10-byte standard-number index need the extended header table, which the keyword index opens";
    return false;
  }
  const LayoutSwitches s = layoutSwitchesFor(options);
  // A record layout of 0 means none was asked for: neither comparison applies, and the layout
  // follows from the format letter and the level. An explicit A or B serves as a cross-check and
  // does not change the layout.
  if ((options.recordLayout == 'A' && s.layoutB) || (options.recordLayout == 'B' && !s.layoutB)) {
    error = std::string("record layout ") + options.recordLayout + " does not go with format letter " +
            std::to_string(options.formatLetter) + " at level " + std::to_string(options.level) +
            " (layout A needs a letter below 0x20 and record layout level 0 or 1)";
    return false;
  }
  if (options.recordLayout != 0 && options.recordLayout != 'A' && options.recordLayout != 'B') {
    error = "the record layout must be A or B";
    return false;
  }
  // encodeHeader copies the first and second choice names at their full length, so this check is
  // what keeps them from running into neighbouring header bytes. The limits count bytes: sixteen
  // two-byte characters fill 32.
  if (options.firstChoiceName.size() > 32 || options.secondChoiceName.size() > 32 || options.lastChoiceName.size() > 20) {
    error = "a display name is longer than its header area (32, 32 and 20 bytes)";
    return false;
  }
  const IndexPlan plan = planIndexes(options, s);
  for (int slot : options.extendedSlots) {
    // The range tests must stay in front of plan.built[slot], since the slot comes from the
    // options and would otherwise index outside the array. Slots 5, 18, 22 and 28 are refused even
    // when the plan builds them.
    if (slot < 0 || slot >= disc::kIndexSlotCount || !plan.built[slot] || slot == 5 || slot == 18 ||
        slot == 22 || slot == 28) {
      error = "slot " + std::to_string(slot) + " is not an index this database has, so it cannot be extended";
      return false;
    }
  }
  // The table file is made from the classes in that list, at the end of buildDatabase, so it has
  // no other source.
  if (!options.ndcTableFile.empty() && options.ndcClassList.empty()) {
    error = "the NDC table file needs an NDC class list";
    return false;
  }
  // openFiles creates the posting file only inside its branch for extended slots; without one the
  // option would have no effect.
  if (options.extendedPostings && options.extendedSlots.empty()) {
    error = "an extension posting file needs at least one extended slot";
    return false;
  }
  return true;
}

// Joins the same two parts as BuildFiles::create does for the main file, so the path matches the
// name the build finally renames to.
std::string mainDataPath(const BuildOptions& options) { return joinPath(options.outputDirectory, options.kind); }

// ---------------------------------------------------------------------------------------------
// Header

std::string encodeHeader(const BuildOptions& options, const LayoutSwitches& switches, const HeaderContent& content) {
  // Everything starts as zero, so whatever is not put below reads as zero, which for a pointer
  // means absent.
  std::string header(disc::kHeaderSize, '\0');
  // put() checks no bounds: the caller must make sure that offset plus size stays inside the
  // header.
  auto put = [&](int offset, const void* data, std::size_t size) {
    std::copy_n(static_cast<const char*>(data), size, header.begin() + offset);
  };
  auto putPointer = [&](int offset, DiscPosition position, bool extension) {
    if (!position && !extension) return;
    unsigned char pointer[3];
    disc::encodeBlockPointer(pointer, position);
    // The flag shares the first pointer byte with the block number, so it has to be added after
    // encodeBlockPointer has filled the bytes.
    if (extension) pointer[0] |= disc::kExtensionFlagBit;
    put(offset, pointer, 3);
  };
  // The table base, 0 or 512, shifts the pointer tables as a whole. Offsets used below without b
  // keep their place in either layout.
  const int b = options.tableBase;
  auto slotPointer = [&](int offset, int slot) {
    // A start of 0 means the index was not written, and its three bytes stay zero.
    if (content.indexStart[slot]) putPointer(offset, content.indexStart[slot], content.inExtension[slot]);
  };
  // The loop runs over places in the table, not over slot numbers: place 2 lies 6 bytes into the
  // table and holds whichever slot kSlotPointerSlots[2] names.
  for (int i = 0; i < disc::kSlotPointerCount; ++i) {
    const int slot = disc::kSlotPointerSlots[i];
    const int offset = b + disc::kSlotPointersOffset + 3 * i;
    // Four consecutive slot numbers stand for the NDC block levels. They are not indexes, so their
    // positions come from ndcLevels and carry no extension flag.
    if (slot >= disc::kSlotNdcBlocks && slot < disc::kSlotNdcBlocks + 4)
      putPointer(offset, content.ndcLevels[slot - disc::kSlotNdcBlocks], false);
    else
      slotPointer(offset, slot);
  }
  putPointer(disc::kDateIndexOffset, content.indexStart[kDateRestrictionIndex], false);
  // The extended table is filled only when a keyword index was really written, not merely asked
  // for. Otherwise a 5-byte standard-number index gets its pointer at a fixed place that does not
  // move with the table base.
  if (switches.extendedTable && content.indexStart[disc::kSlotKeywords]) {
    // Table fields with a negative slot name no index and are left as zero.
    for (const auto& field : disc::kExtendedTableFields)
      if (field.slot >= 0) slotPointer(b + field.offset, field.slot);
    if (options.standardNumberWidth == 5)
      slotPointer(b + disc::kExtendedStandardNumber5Offset, kStandardNumberIndex);
    if (options.standardNumberWidth == 10)
      slotPointer(b + disc::kStandardNumber10Offset, kStandardNumberIndex);
  } else if (options.standardNumberWidth == 5) {
    slotPointer(disc::kStandardNumber5Offset, kStandardNumberIndex);
  }
  for (int i = 0; i < 3; ++i) putPointer(b + disc::kOrderTablesOffset + 3 * i, content.orderTables[i], false);
  header[disc::kFormatLetterOffset] = static_cast<char>(options.formatLetter);
  header[disc::kFormatDigitOffset] = static_cast<char>(options.formatDigit);
  // Without writeLevelByte the byte stays zero even for a level such as 3.
  if (options.writeLevelByte) header[disc::kLayoutLevelOffset] = static_cast<char>(options.level);
  // The sense is reversed: 0 switches the heading restriction on and 1 switches it off, so a byte
  // left at zero would mean on.
  header[disc::kHeadingRestrictionOffset] = options.headingRestriction ? 0 : 1;
  unsigned char kept[3];
  disc::encodeBigEndian(kept, 3, options.keptNumber);
  put(disc::kKeptNumberOffset, kept, 3);
  if (options.extendedMarker) {
    put(disc::kExtendedMarkerOffset, disc::kExtendedMarker, 3);
    if (b == 0) {
      unsigned char value[3];
      disc::encodeBigEndian(value, 3, options.extendedValue);
      put(disc::kExtendedValueOffset, value, 3);
    }
  }
  put(disc::kSecondChoiceNameOffset, options.secondChoiceName.data(), options.secondChoiceName.size());
  put(disc::kFirstChoiceNameOffset, options.firstChoiceName.data(), options.firstChoiceName.size());
  // The last name is filled up with blanks to its fixed size, while the two names above keep zero
  // bytes behind their text. An empty name leaves the whole area zero.
  std::string last = options.lastChoiceName;
  last.resize(disc::kLastChoiceNameSize, ' ');
  if (!options.lastChoiceName.empty()) put(disc::kLastChoiceNameOffset, last.data(), last.size());
  return header;
}

// ---------------------------------------------------------------------------------------------
// One build

namespace {

// Files of the build, each under a temporary name until commit() renames them into place.
class BuildFiles {
 public:
  // Covers each early return of a build: unfinished files are removed without the failing step
  // having to do it. After a successful commit() it finds only committed entries and deletes
  // nothing.
  ~BuildFiles() { discard(); }

  // A file called name in folder.
  OutputFile* create(const std::string& folder, const std::string& name, std::string& error) {
    const std::string finalPath = joinPath(folder, name);
    auto file = std::make_unique<OutputFile>();
    const std::string temporary = finalPath + ".tmp";
    // Registered before the file exists, so there is no moment when it is on disk but unknown to
    // the interrupt cleanup. If creation fails, the registration is withdrawn.
    registerTemporaryFile(temporary);
    if (!file->create(temporary)) {
      error = temporary + ": cannot create the file: " + file->failureReason();
      forgetTemporaryFile(temporary);
      return nullptr;
    }
    files_.push_back({name, finalPath, temporary, std::move(file)});
    // The caller gets a plain pointer, while the entry keeps ownership. It stays valid until
    // discard(), also when later files are added.
    return files_.back().file.get();
  }

  // With an integrity file this runs twice, from checksums() and again from commit(), so close()
  // must accept a file that is already closed.
  bool closeAll(std::string& error) {
    for (auto& entry : files_)
      if (!entry.file->close()) {
        error = entry.temporary + ": cannot write: " + entry.file->failureReason();
        return false;
      }
    return true;
  }

  // The checksums of every file written so far (closes them), in the order they were made.
  bool checksums(talvo::integrity::SumTable& table, std::string& error) {
    // The sums are computed by opening the files by path, so their contents must be completely
    // written out first.
    if (!closeAll(error)) return false;
    table.files.clear();
    for (const auto& entry : files_) {
      table.files.emplace_back();
      // The bytes are read under the temporary name but listed under the final one without its
      // folder, since that is the name the file has after commit().
      if (!talvo::integrity::computeFileSums(entry.temporary, entry.name, table.files.back(), error)) return false;
    }
    return true;
  }

  bool commit(std::string& error) {
    if (!closeAll(error)) return false;
    for (auto& entry : files_) {
      // On Windows rename() does not replace an existing file, so an earlier one is removed first.
      // The result is ignored because having no earlier file is the normal case for a new
      // database.
      std::remove(entry.finalPath.c_str());
      if (std::rename(entry.temporary.c_str(), entry.finalPath.c_str()) != 0) {
        error = entry.temporary + ": cannot rename the finished file to " + entry.finalPath + ": " +
                std::strerror(errno);
        return false;
      }
      // Marked right after each rename, so that a failure at a later file makes discard() treat
      // the entries correctly one by one.
      entry.committed = true;
      forgetTemporaryFile(entry.temporary);
    }
    return true;
  }

  // Pointers handed out by create() are dead after this call, because clearing the entries
  // destroys the files.
  void discard() {
    for (auto& entry : files_) {
      entry.file->close();
      if (!entry.committed) std::remove(entry.temporary.c_str());
      forgetTemporaryFile(entry.temporary);
    }
    files_.clear();
  }

  // Asks for write errors noted so far without closing anything, which lets commit() of the build
  // stop before the first rename.
  bool allOk(std::string& error) const {
    for (const auto& entry : files_)
      if (!entry.file->ok()) {
        error = entry.temporary + ": cannot write: " + entry.file->failureReason();
        return false;
      }
    return true;
  }

 private:
  struct Entry {
    std::string name, finalPath, temporary;
    // Held by pointer so that the file object keeps its address when the vector grows and moves
    // its entries.
    std::unique_ptr<OutputFile> file;
    bool committed = false;
  };
  std::vector<Entry> files_;
};

// A field without the code does not end the search: with two fields of tag 251, of which only the
// second has a B, that B is returned. No match gives an empty string.
std::string firstSubfield(const SourceRecord& record, int tag, char code) {
  for (const Field& field : record.fields)
    if (field.tag == tag)
      for (const auto& [c, value] : subfieldsOf(field.content))
        if (c == code) return value;
  return {};
}

// Takes at most one value from each field in the tag range. The fallback code counts only in a
// field whose wanted code is missing or empty; 0 means no fallback. With tags 750 to 759, B and
// fallback A, a field with B "x" followed by one with only A "y" gives x, the separator, y.
std::string allSubfields(const SourceRecord& record, int fromTag, int toTag, char code, char fallback = 0) {
  std::string joined;
  for (const Field& field : record.fields) {
    if (field.tag < fromTag || field.tag > toTag) continue;
    std::string value, other;
    for (const auto& [c, text] : subfieldsOf(field.content)) {
      if (c == code && value.empty()) value = text;
      if (fallback && c == fallback && other.empty()) other = text;
    }
    if (value.empty()) value = other;
    // Skipping here, before the separator is added, keeps empty values out of the joined list.
    if (value.empty()) continue;
    if (!joined.empty()) joined += talvo::list_file::kValueSeparator;
    joined += value;
  }
  return joined;
}

// One line of the list file for a record stored at recordAddress.
std::string listLineOf(const SourceRecord& record, std::int64_t recordAddress) {
  // The field numbers of the list format start at 1, so the array has one element more and element
  // 0 stays unused.
  std::string fields[talvo::list_file::kFieldCount + 1];
  namespace lf = talvo::list_file;
  if (const Field* control = record.find(1)) fields[lf::kControlNumber] = control->content;
  fields[lf::kTitle] = firstSubfield(record, 251, 'A');
  fields[lf::kSubtitle] = firstSubfield(record, 251, 'B');
  fields[lf::kResponsibility] = firstSubfield(record, 251, 'F');
  fields[lf::kEdition] = firstSubfield(record, 265, 'A');
  fields[lf::kPublisher] = allSubfields(record, 270, 270, 'B');
  fields[lf::kPublicationDate] = firstSubfield(record, 270, 'D');
  fields[lf::kSeries] = firstSubfield(record, 299, 'A');
  fields[lf::kNdc] = allSubfields(record, 677, 677, 'A');
  fields[lf::kNdlClass] = allSubfields(record, 685, 685, 'A');
  fields[lf::kIsbn] = allSubfields(record, 10, 10, 'A');
  fields[lf::kJpNumber] = firstSubfield(record, 20, 'B');
  fields[lf::kTitleReading] = firstSubfield(record, 551, 'A');
  fields[lf::kAuthors] = allSubfields(record, 750, 759, 'B', 'A');
  fields[lf::kSubjects] = allSubfields(record, 650, 659, 'B', 'A');
  fields[lf::kRecordAddress] = std::to_string(recordAddress);
  fields[lf::kCallNumber] = firstSubfield(record, 90, 'A');
  std::string line;
  for (int i = 1; i <= lf::kFieldCount; ++i) {
    // The separator is written for empty fields too; a reader finds a field by counting
    // separators, so none may be left out.
    if (i > 1) line += lf::kFieldSeparator;
    std::string value = fields[i];
    // Keep the record address whole: shorten the other fields when a line would be too long.
    // Cut at a character boundary so that no two-byte character is split.
    if (i != lf::kRecordAddress && value.size() > 900) value = cp932::cutAtBoundary(value, 900);
    line += value;
  }
  return line + "\r\n";
}

// Writes one index from the sorted entries (all entries of that index, in order).
class IndexWriter {
 public:
  // Leaves are collected in the spool while postings go straight to their file. Tree and postings
  // may be the same file, and the leaf blocks must follow one another without postings in between.
  // The plan and both files are held by reference and must outlive the writer.
  IndexWriter(const IndexPlan& plan, int index, OutputFile& tree, OutputFile& postings)
      : plan_(plan), index_(index), tree_(tree), postings_(postings) {
    spool_.open();
    // Exactly one of fixed_ and leaf_ is created, and the other methods test fixed_ to tell which.
    // A fixed entry is the key plus its tail, so the width is their sum.
    if (plan.fixedEntries[index])
      fixed_ = std::make_unique<FixedWriter>(plan.keyWidth[index] + plan.entryTail[index], spool_);
    else
      leaf_ = std::make_unique<LeafWriter>(plan.leafKind[index], spool_);
  }

  // Entries must arrive sorted, because only neighbours are compared: equal key and subkey share
  // one leaf entry, and a key coming back later would open a second one. The heading is not
  // compared; the first entry of the group supplies it.
  void add(const IndexEntry& entry) {
    const bool sameGroup = haveGroup_ && entry.key == groupKey_ && entry.subkey == groupSubkey_;
    if (!hasPostings()) {
      writeRecordEntry(entry);
      return;
    }
    // The count has two bytes, so a full group is closed and the same key goes on in a further
    // leaf entry: 70000 postings become groups of 65535 and 4465.
    if (!sameGroup || groupCount_ == 0xFFFF) {
      // Must run before the group fields are overwritten, since it writes the previous group out
      // of them.
      flushGroup();
      haveGroup_ = true;
      groupKey_ = entry.key;
      groupSubkey_ = entry.subkey;
      groupHeading_ = entry.heading;
      // Taken before the first payload is written, so it points at the first posting of the group.
      groupStart_ = postings_.position();
      groupCount_ = 0;
    }
    postings_.write(entry.payload);
    ++groupCount_;
  }

  // Finishes the index; returns the position the header points at.
  DiscPosition finish() {
    // The last group has no following entry to close it, so it is flushed here, before the leaf
    // writer is finished.
    flushGroup();
    if (fixed_) fixed_->finish();
    else leaf_->finish();
    // Any postings in this file end at an arbitrary byte; the padding makes the leaves start on a
    // block boundary, which block pointers need.
    tree_.padToBlock();
    const DiscPosition leafStart = spool_.copyTo(tree_);
    if (!spool_.ok()) failed_ = true;
    // Without upper levels the header points straight at the first leaf block.
    if (!plan_.upperLevels[index_]) return leafStart;
    // There is one first key per leaf block, and the blocks lie back to back, so key 3 belongs to
    // the block at leafStart plus 3 times kBlockSize.
    const std::vector<std::string>& keys = fixed_ ? fixed_->blockFirstKeys() : leaf_->blockFirstKeys();
    std::vector<BlockIndexEntry> blocks;
    for (std::size_t i = 0; i < keys.size(); ++i)
      blocks.push_back({keys[i], leafStart + static_cast<DiscPosition>(i) * disc::kBlockSize});
    return writeUpperLevels(tree_, blocks, plan_.keyWidth[index_]);
  }

  // Meaningful after finish(), which is where the spool's state is taken over.
  bool failed() const { return failed_; }
  const std::string& failure() const { return spool_.failure(); }

 private:
  // Year indexes carry postings although their descriptor rows say otherwise: their fixed entries
  // hold a count and a pointer to the postings.
  bool hasPostings() const {
    return plan_.postingLength[index_] != disc::kNoPostings || plan_.leafKind[index_] == disc::kLeafYears;
  }

  // For an index without postings the payload takes the place of count and pointer. The leaf
  // writer receives only its address, so the payload must be as long as the leaf kind expects.
  void writeRecordEntry(const IndexEntry& entry) {
    if (fixed_) {
      fixed_->add(entry.key + entry.payload);
    } else {
      leaf_->add(entry.key, {}, 0, 0, reinterpret_cast<const unsigned char*>(entry.payload.data()));
    }
  }

  void flushGroup() {
    // Does nothing without an open group, so finish() may call it for an index that received no
    // entries.
    if (!haveGroup_ || groupCount_ == 0) return;
    unsigned char pointer[disc::kEntryPointerSize];
    disc::encodeEntryPointer(pointer, groupStart_);
    if (fixed_) {
      std::string entry = groupKey_;
      // The count is stored high byte first, directly behind the key: 300 becomes 0x01 0x2C, then
      // the pointer follows.
      entry += static_cast<char>(groupCount_ >> 8);
      entry += static_cast<char>(groupCount_ & 0xFF);
      entry.append(reinterpret_cast<const char*>(pointer), sizeof pointer);
      fixed_->add(entry);
    } else {
      leaf_->add(groupKey_, groupSubkey_, groupHeading_, groupCount_, pointer);
    }
    groupCount_ = 0;
  }

  const IndexPlan& plan_;
  int index_;
  OutputFile& tree_;
  OutputFile& postings_;
  BlockSpool spool_;
  std::unique_ptr<LeafWriter> leaf_;
  std::unique_ptr<FixedWriter> fixed_;
  bool haveGroup_ = false;
  std::string groupKey_, groupSubkey_;
  std::uint32_t groupHeading_ = 0;
  DiscPosition groupStart_ = 0;
  unsigned groupCount_ = 0;
  bool failed_ = false;
};

}  // namespace

namespace {

// One build, step by step: open the files, store the records, write the indexes, the order
// tables and NDC blocks, the header, then rename everything into place.
class DatabaseBuild {
 public:
  // A constructor cannot return false, so a word dictionary that fails to open leaves words_ null
  // and the reason in error; run() checks this first.
  DatabaseBuild(const BuildOptions& options, BuildSummary& result, std::string& error)
      : options_(options), switches_(layoutSwitchesFor(options)), plan_(planIndexes(options, switches_)),
        result_(result), error_(error), words_(openWords(options, error)),
        indexer_(options, switches_, plan_, headings_, words_.get()),
        sorter_(plan_, options.sortMemory) {}

  bool run(RecordSource& records) {
    if (!options_.wordDictionary.empty() && !words_) return false;  // error says why
    // The chain stops at the first step that fails. The order is fixed by the data: indexes need
    // all records sorted, order tables need the complete heading counts, and the header needs
    // every start position.
    return openFiles() && storeRecords(records) && writeIndexes() && writeOrderTables() && writeNdcBlocks() &&
           writeHeader() && commit();
  }

 private:
  bool openFiles() {
    const std::string& folder = options_.outputDirectory;
    const std::string& base = options_.kind;
    if (!(main_ = files_.create(folder, base, error_))) return false;
    // Reserves the header's place, which writeHeader() patches at the end. It also keeps real data
    // in the main file away from position 0, so that 0 can mean "not written".
    main_->writeZeros(disc::kHeaderSize);
    recordOut_ = main_;
    // A separate record file begins with a blank area of the same size, so record addresses start
    // at kHeaderSize there too.
    if (options_.recordFile) {
      if (!(recordOut_ = files_.create(folder, base + disc::kRecordFileSuffix, error_))) return false;
      recordOut_->writeZeros(disc::kHeaderSize);
    }
    if (options_.listFile) {
      if (!(listOut_ = files_.create(folder, base + disc::kListFileSuffix, error_))) return false;
      // Blanks fill the space in front of the first list line, so hit addresses start at
      // kFirstLinePosition.
      listOut_->write(std::string(static_cast<std::size_t>(talvo::list_file::kFirstLinePosition), ' '));
    }
    if (!options_.extendedSlots.empty()) {
      if (!(extension_ = files_.create(folder, base + disc::kExtensionFileSuffix, error_))) return false;
      if (options_.extendedPostings &&
          !(extensionPostings_ = files_.create(folder, base + disc::kExtensionPostingSuffix, error_)))
        return false;
    }
    return true;
  }

  // Stores every record (and its list line) and hands its index entries to the sorter.
  bool storeRecords(RecordSource& records) {
    const RecordEncoding encoding{switches_.layoutB, switches_.inverted};
    SourceRecord record;
    std::vector<IndexEntry> entries;
    std::string stored;
    std::uint64_t sequence = 0;
    // Starts the source at its first record, even if something has read from it before.
    if (!records.rewind(error_)) return false;
    while (records.next(record, error_)) {
      stored.clear();
      if (!encodeRecord(record, encoding, options_.alternateForms, stored, error_)) return false;
      // The alternate form is appended to the same buffer, so it lies directly behind the record
      // and needs no address of its own.
      if (options_.alternateForms && !encodeRecord(alternateFormOf(record), encoding, false, stored, error_))
        return false;
      const std::int64_t address = recordOut_->position();
      // Tests the end of the record and not just its start, so the whole record lies within the 31
      // bits of a signed address.
      if (address + static_cast<std::int64_t>(stored.size()) > 0x7FFFFFFF) {
        error_ = describeRecord(record) + ": the record file would pass 2 GB, beyond a 32-bit record address";
        return false;
      }
      recordOut_->write(stored);
      // This is the address the index entries carry: the record itself, or its list line when a
      // list file is made. The line then leads on to the record through its record address field.
      std::int64_t hit = address;
      if (listOut_) {
        hit = listOut_->position();
        const std::string line = listLineOf(record, address);
        if (hit + static_cast<std::int64_t>(line.size()) > 0x7FFFFFFF) {
          error_ = describeRecord(record) + ": the list file would pass 2 GB, beyond a 32-bit hit address";
          return false;
        }
        listOut_->write(line);
      }
      entries.clear();
      indexer_.entriesOf(record, hit, entries);
      // Heading numbers are 3 bytes, and publisher numbers in the level-4 language area carry
      // the top bit as their mark, so all kinds together may number at most 0x7FFFFF headings.
      if (headings_.total() > disc::kPublisherNumberMask) {
        error_ = describeRecord(record) + ": more distinct headings than 3-byte heading numbers can hold";
        return false;
      }
      for (const IndexEntry& entry : entries)
        if (!sorter_.add(entry, sequence++)) {
          error_ = describeRecord(record) + ": " + sorter_.failure();
          return false;
        }
      ++result_.records;
    }
    // next() returns false at the end of the input as well as on an error, and only the error text
    // tells them apart. This relies on buildDatabase having cleared it before the run.
    if (!error_.empty()) return false;
    if (result_.records == 0) {
      error_ = "the input holds no records";
      return false;
    }
    if (!sorter_.finish()) {
      error_ = sorter_.failure();
      return false;
    }
    result_.sortRuns = sorter_.runCount();
    return true;
  }

  // The sorted entries, one index after another.
  bool writeIndexes() {
    // The entry is read one ahead: the inner loop stops holding the first entry of the following
    // index, and the outer loop starts that index with it. This needs all entries of an index to
    // arrive together.
    IndexEntry entry;
    bool more = sorter_.next(entry);
    while (more) {
      const int index = entry.index;
      const bool extended = isExtended(index);
      OutputFile& tree = extended ? *extension_ : *main_;
      // Without a separate posting file the postings go into the same file as the tree, in front
      // of its leaves.
      OutputFile& postings = extended && extensionPostings_ ? *extensionPostings_ : tree;
      IndexWriter writer(plan_, index, tree, postings);
      while (more && entry.index == index) {
        writer.add(entry);
        more = sorter_.next(entry);
      }
      if (!finishIndex(writer, index, extended)) return false;
    }
    // The loops also end when the sorter fails, so a read error has to be told from the true end
    // here; otherwise a cut-off index would pass as complete.
    if (!sorter_.ok()) {
      error_ = sorter_.failure();
      return false;
    }
    // Readers derive the record layout level from which slots are present; the level's
    // publisher slot is written, empty, when no record has a publisher, so that the level
    // (and with it the record layout) reads as built.
    const int marker = switches_.publisherSlot;
    if (options_.level != 0 && !header_.indexStart[marker]) {
      const bool extended = isExtended(marker);
      OutputFile& tree = extended ? *extension_ : *main_;
      // No entry is added, so no postings arise and the tree file can serve for both arguments.
      IndexWriter writer(plan_, marker, tree, tree);
      if (!finishIndex(writer, marker, extended)) return false;
    }
    return true;
  }

  bool isExtended(int slot) const {
    return std::find(options_.extendedSlots.begin(), options_.extendedSlots.end(), slot) != options_.extendedSlots.end();
  }

  // Closes one slot's index and records where it starts.
  bool finishIndex(IndexWriter& writer, int slot, bool extended) {
    // finish() comes before the question about failure because it is what sets the failed state.
    header_.indexStart[slot] = writer.finish();
    header_.inExtension[slot] = extended;
    result_.indexStart[slot] = header_.indexStart[slot];
    if (writer.failed()) {
      error_ = "index of slot " + std::to_string(slot) + ": " + writer.failure();
      return false;
    }
    return true;
  }

  bool writeOrderTables() {
    if (!options_.orderTables) return true;
    for (int kind = 0; kind < 3; ++kind) {
      // A kind without headings keeps position 0, and encodeHeader then leaves its pointer empty.
      if (!headings_.size(kind)) continue;
      // The header refers to the table by block, so it must start on a block boundary.
      main_->padToBlock();
      header_.orderTables[kind] = main_->position();
      for (std::uint32_t number : headings_.mostUsed(kind, talvo::order_table::kMaxOrderedHeadings)) {
        unsigned char bytes[3];
        // Heading numbers take 3 bytes, high byte first: 300 is written as 00 01 2C. The end mark
        // has the same length, so a reader can step by threes.
        disc::encodeBigEndian(bytes, 3, number);
        main_->write(bytes, 3);
      }
      main_->write(disc::kOrderTableEnd, 3);
    }
    return true;
  }

  bool writeNdcBlocks() {
    if (options_.ndcClassList.empty()) return true;
    std::vector<NdcClass> classes;
    NdcBlocks blocks;
    if (!loadNdcClassList(options_.ndcClassList, classes, error_) || !buildNdcBlocks(classes, blocks, error_))
      return false;
    // The namespace is needed: inside the class the plain name would find this method instead of
    // the function.
    mkdisc::writeNdcBlocks(*main_, blocks, header_.ndcLevels);
    return true;
  }

  bool writeHeader() {
    main_->padToBlock();
    const std::string sector = encodeHeader(options_, switches_, header_);
    // Overwrites the zeros reserved by openFiles(), now that every position is known.
    main_->patch(0, sector.data(), sector.size());
    // The catalog file holds the same header sector, so it can be made only after the header is
    // final.
    if (switches_.catalogFile) {
      OutputFile* catalog = files_.create(options_.outputDirectory, disc::kCatalogFileName, error_);
      if (!catalog) return false;
      catalog->write(sector);
    }
    return true;
  }

  bool commit() {
    // Block pointers have 3 bytes: no file of the database may reach block 0xFFFFFF.
    constexpr std::int64_t kLargestFile = (static_cast<std::int64_t>(0xFFFFFF) - 2) * disc::kBlockSize;
    // Files that were not opened are null and skipped. A separate record file and the list file
    // are missing here because storeRecords() already holds them to 2 GB.
    for (const OutputFile* file : {main_, extension_, extensionPostings_})
      if (file && file->position() > kLargestFile) {
        error_ = file->path() + ": the database is larger than 3-byte block pointers can address";
        return false;
      }
    for (int kind = 0; kind < 3; ++kind) result_.headings[kind] = headings_.size(kind);
    // The size is read while the main file is still open, because the checksum step in the next
    // line closes it.
    result_.mainFileSize = main_->position();
    // Write errors are checked first, then the sums are taken from the closed temporary files, and
    // only then are all files, the sum file included, renamed.
    return files_.allOk(error_) && writeIntegrityFile() && files_.commit(error_);
  }

  // <base>.sum over every file of the build, renamed into place with them. Without it, an
  // integrity file left by an earlier build would describe files that are no longer there.
  bool writeIntegrityFile() {
    const std::string name = options_.kind + talvo::integrity::kSumFileSuffix;
    if (!options_.integrityFile) {
      std::remove(joinPath(options_.outputDirectory, name).c_str());
      return true;
    }
    talvo::integrity::SumTable table;
    // Runs before the sum file is created, so the table does not list the sum file itself.
    if (!files_.checksums(table, error_)) return false;
    OutputFile* sums = files_.create(options_.outputDirectory, name, error_);
    if (!sums) return false;
    sums->write(talvo::integrity::encodeSumTable(table));
    return files_.allOk(error_);
  }

  // Members are initialised in the order of declaration, not of the constructor's list: switches_
  // must stay before plan_, and headings_ and words_ before indexer_, which receives them.
  const BuildOptions& options_;
  const LayoutSwitches switches_;
  const IndexPlan plan_;
  BuildSummary& result_;
  std::string& error_;
  static std::unique_ptr<WordSegmenter> openWords(const BuildOptions& options, std::string& error) {
    return options.wordDictionary.empty() ? nullptr : openWordSegmenter(options.wordDictionary, error);
  }

  HeadingRegistry headings_;
  std::unique_ptr<WordSegmenter> words_;
  RecordIndexer indexer_;
  EntrySorter sorter_;
  BuildFiles files_;
  HeaderContent header_;
  // These point into files_, which owns the files. Null means the options did not ask for that
  // file, and recordOut_ equals main_ unless a separate record file is built.
  OutputFile* main_ = nullptr;
  OutputFile* recordOut_ = nullptr;
  OutputFile* listOut_ = nullptr;
  OutputFile* extension_ = nullptr;
  OutputFile* extensionPostings_ = nullptr;
};

}  // namespace

bool buildDatabase(const BuildOptions& options, RecordSource& records, std::string& error, BuildSummary* summary) {
  // More than tidiness: storeRecords() takes a non-empty error after the last record as a failed
  // read, so leftover text would fail a good build.
  error.clear();
  if (!validateOptions(options, error)) return false;
  BuildSummary local;
  BuildSummary& result = summary ? *summary : local;
  // Old figures in the caller's summary are cleared only after the options pass, so a refused
  // option leaves it untouched, while a build that fails later may leave it partly filled.
  result = BuildSummary();
  {
    // The inner block ends the build object before the next step, which closes its files and,
    // after a failure, removes the temporary ones.
    DatabaseBuild build(options, result, error);
    if (!build.run(records)) return false;
  }
  if (!options.ndcTableFile.empty()) {
    std::vector<NdcClass> classes;
    // The class list is loaded again because the copy used for the NDC blocks was local to the
    // build.
    if (!loadNdcClassList(options.ndcClassList, classes, error) || !writeNdcTableFile(options.ndcTableFile, classes, error))
      return false;
  }
  return true;
}

bool buildDatabase(const BuildOptions& options, const std::vector<SourceRecord>& records, std::string& error,
                   BuildSummary* summary) {
  MemoryRecordSource source(records);
  return buildDatabase(options, source, error, summary);
}

}  // namespace mkdisc
