// The application's record cache: list-line slots, the long line file and the record store file.
#include "app/logic/record_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Answers requests for the list line and the record text of a hit, building each line on first use
// and keeping it in a fixed-size slot. listLine fills a slot through buildListLine, which asks the
// library or cuts columns out of a record; a line too long for the slot goes to the long line
// file, and the slot then holds a marker with its offset. Saved record versions are appended to
// the store file and found through recordOffsets_, which fetchRecord consults before it asks the
// library. Slots, offsets and hit numbers are parallel tables indexed by row, so whatever moves a
// row must move all three. start comes first, then allocateListLines for each search result;
// finish undoes both.
constexpr unsigned char kLongLineMarker = 0xFF;
// "∥" in code page 932: dropped from list texts.
constexpr unsigned char kDoubleBarLead = 0x81, kDoubleBarTrail = 0x61;
// Longest piece of a stored line that readStoredRecord keeps; the rest of a longer line is read
// and thrown away.
constexpr int kStoredLineMax = 32767;

const char kOpenError[] = "中間ファイルオープンエラー\n";
const char kWriteError[] = "中間ファイル書き込みエラー\n";

// Copies text up to its first control character, dropping every "∥".
std::string withoutDoubleBars(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p >= 0x20;) {
    // Two-byte characters are taken as a pair, so a trail byte is never tested as a character of
    // its own.
    if (cp932::isLeadByte(*p) && p[1] >= 0x20) {
      if (!(p[0] == kDoubleBarLead && p[1] == kDoubleBarTrail)) out.append(reinterpret_cast<const char*>(p), 2);
      p += 2;
    } else if (cp932::isLeadByte(*p)) {
      break;  // a lead byte without its trail byte ends the text
    } else {
      out.push_back(static_cast<char>(*p++));
    }
  }
  return out;
}

// Length of the longest prefix of text[0, length) of at most limit bytes that ends on a
// character boundary.
std::size_t boundaryCut(const char* text, std::size_t length, std::size_t limit) {
  return cp932::boundaryLength(std::string(text, length), limit);
}

void copyTerminated(char* out, std::size_t size, const char* text, std::size_t length) {
  if (size == 0) return;
  // One byte is held back for the terminator; a two-byte character that would straddle the limit
  // is left out whole.
  std::size_t n = boundaryCut(text, length, size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Copies record text into out, cutting a text that does not fit after its last whole line.
void copyRecordText(char* out, std::size_t size, const char* text) {
  if (size == 0) return;
  std::size_t length = std::strlen(text);
  if (length < size) {
    std::memcpy(out, text, length + 1);
    return;
  }
  std::size_t cut = 0;
  // Stopping before size - 1 leaves room for the terminator. With size 8 and "001a\n002b\n" the
  // last line feed seen is at index 4, so cut is 5 and out gets "001a\n". A first line that does
  // not fit at all gives an empty text.
  for (std::size_t i = 0; i < size - 1; ++i) {
    if (text[i] == '\n') cut = i + 1;
  }
  std::memcpy(out, text, cut);
  out[cut] = 0;
}

// The tag a text opens with (three digits), or -1 when it does not open with one.
int leadingTag(const char* text) {
  for (int i = 0; i < 3; ++i) {
    // The terminator is not a digit, so a text shorter than three characters ends the loop before
    // anything past its end is read.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
  }
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

// One item of a column definition. A tag of -1 marks an unusable item, a code of 0 asks for the
// whole line, and group 0 accepts the subfield in any group.
struct ColumnItem {
  int tag = -1;
  char code = 0;
  int group = 0;
  std::size_t maxLength = 255;
};

// Reads tag, subfield code, group and "/max" from left to right. "251A2/40" gives tag 251, code
// 'A', group 2 and maxLength 40; "251/40" has no code, so the whole line is taken, up to 40 bytes.
ColumnItem parseItem(const std::string& text) {
  ColumnItem item;
  item.tag = leadingTag(text.c_str());
  if (item.tag < 0) return item;
  std::size_t i = 3;
  if (i < text.size() && text[i] != '/') item.code = text[i++];
  if (item.code) {
    int group = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) group = group * 10 + (text[i++] - '0');
    item.group = group;
  }
  if (i < text.size() && text[i] == '/') {
    int length = std::atoi(text.c_str() + i + 1);
    // A length outside 1 to 255, or one that is not a number, leaves the default of 255.
    if (length >= 1 && length <= 255) item.maxLength = static_cast<std::size_t>(length);
  }
  return item;
}

// The content (after the tag) of the first record line with the tag; null when the record
// has none (lines ascend by tag, so the scan stops at a greater tag).
const char* findTagLine(const char* record, int tag) {
  for (const char* line = record; *line;) {
    const char* next = std::strchr(line, '\n');
    int lineTag = leadingTag(line);
    // A line without a tag yields -1, which neither matches nor ends the scan, so such lines are
    // passed over.
    if (lineTag == tag) return line + 3;
    if (lineTag > tag) return nullptr;
    if (!next) break;
    line = next + 1;
  }
  return nullptr;
}

// Length of the line content up to its first control character.
std::size_t contentLength(const char* content) {
  std::size_t n = 0;
  while (static_cast<unsigned char>(content[n]) >= 0x20) ++n;
  return n;
}

// Finds the first subfield with the item's code, in the wanted group if one is given. Each "$A"
// opens a new group: in "$Aone$Btwo$Athree", code 'A' with group 2 skips "one" and returns
// "three", while code 'B' with group 0 returns "two".
bool subfieldValue(const char* content, const ColumnItem& item, std::string& value) {
  std::size_t length = contentLength(content);
  std::string line(content, length);
  int group = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '$') {
      i += cp932::isLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
      continue;
    }
    if (i + 1 >= line.size()) break;
    char code = line[i + 1];
    std::size_t start = i + 2, end = start;
    while (end < line.size() && line[end] != '$') end += cp932::isLeadByte(static_cast<unsigned char>(line[end])) ? 2 : 1;
    // A lead byte at the very end moves end one past the line; it is pulled back so that the
    // substring and the next search position stay inside.
    if (end > line.size()) end = line.size();
    if (code == 'A') ++group;
    // Groups only count upwards, so once the wanted one is passed no later subfield can match.
    if (item.group > 0 && group > item.group) return false;
    if (code == item.code && (item.group == 0 || group == item.group)) {
      value = withoutDoubleBars(line.substr(start, end - start).c_str());
      return true;
    }
    i = end;
  }
  return false;
}

}  // namespace

// Splits the column at '$', looks up each item and joins the values found with blanks. With the
// record line "251$Atitle$Bsub", the column "251A$251B" gives "title sub". Items whose tag or
// subfield is absent add nothing, not even a blank.
std::string columnValueFromRecord(const char* record, const char* column) {
  std::string joined;
  std::string items(column ? column : "");
  std::size_t pos = 0;
  // The comparison includes the end position, so an empty column still makes one pass; its item
  // has no tag and yields nothing.
  while (pos <= items.size()) {
    std::size_t dollar = items.find('$', pos);
    std::string itemText = items.substr(pos, dollar == std::string::npos ? std::string::npos : dollar - pos);
    if (itemText.size() > 15) itemText.resize(15);
    ColumnItem item = parseItem(itemText);
    const char* content = item.tag >= 0 ? findTagLine(record, item.tag) : nullptr;
    std::string value;
    bool found = false;
    if (content && !item.code) {
      // An item without a code takes the line content as it stands, subfield marks included.
      value.assign(content, contentLength(content));
      found = true;
    } else if (content) {
      found = subfieldValue(content, item, value);
    }
    if (found) {
      value.resize(boundaryCut(value.data(), value.size(), item.maxLength));
      if (!joined.empty()) joined.push_back(' ');
      joined += value;
    }
    if (dollar == std::string::npos) break;
    pos = dollar + 1;
  }
  return joined;
}

// Lets the temporary files go with the object even when the owner did not call finish.
RecordCache::~RecordCache() { finish(); }

bool RecordCache::start(int maxRec, const std::string& tempDir) {
  // Clears what an earlier start left, so its files are deleted before their names are
  // overwritten.
  finish();
  recordStorePath_ = platform::uniqueTempName(tempDir, "JD");
  longLinePath_ = platform::uniqueTempName(tempDir, "JL");
  if (!longLinePath_.empty()) longLineFile_ = std::fopen(longLinePath_.c_str(), "w+b");
  if (maxRec <= 0) return false;
  try {
    recordOffsets_.assign(static_cast<std::size_t>(maxRec), -1L);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set only once the offset table exists; until then it stays 0, which allocateListLines takes as
  // no upper bound.
  maxRec_ = maxRec;
  return true;
}

void RecordCache::finish() {
  // The long line file is closed before it is removed, because Windows refuses to delete a file
  // that is open this way.
  closeLongLineFile();
  if (!recordStorePath_.empty()) std::remove(recordStorePath_.c_str());
  if (!longLinePath_.empty()) std::remove(longLinePath_.c_str());
  // Empty paths make a second call skip the removals.
  recordStorePath_.clear();
  longLinePath_.clear();
  freeSlots();
  hitCount_ = 0;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<long>().swap(recordOffsets_);
  maxRec_ = 0;
}

// Has to be called before the first list line is built: listLineMode reads the files once and
// keeps what it found.
void RecordCache::setSettingsFiles(std::string appIni, std::string libraryIni) {
  appIni_ = std::move(appIni);
  libraryIni_ = std::move(libraryIni);
}

// Drops the slots and the hit numbers together, as they describe the same rows. hitCount_ is left
// to the caller, which must set it to match.
void RecordCache::freeSlots() {
  delete[] slots_;
  slots_ = nullptr;
  std::vector<int>().swap(hitNumbers_);
}

// The count is first held to maxRec_, then tried in full, then with the fallback number. For 40000
// hits and a maxRec_ of 32000 it asks for 32000 * 256 = 8,192,000 bytes; if that fails, 1000 slots
// take 256,000 bytes and reduced is set. A result of 1000 hits or fewer has no second try.
ListAllocation RecordCache::allocateListLines(int hits) {
  // Done before the count is looked at, so a search without hits also drops the previous result.
  discard();
  ListAllocation result;
  if (maxRec_ > 0 && hits > maxRec_) hits = maxRec_;
  if (hits <= 0) return result;
  auto tryAllocate = [this](int count) -> bool {
    std::size_t bytes = static_cast<std::size_t>(count) * kListSlotSize;
    if (listTableLimit_ && bytes > listTableLimit_) return false;
    // The zero fill matters: a slot whose first byte is 0 counts as not built yet.
    slots_ = new (std::nothrow) char[bytes]();
    if (!slots_) return false;
    try {
      hitNumbers_.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      // Releases the slots just obtained, so that the fallback attempt does not overwrite the only
      // pointer to them.
      freeSlots();
      return false;
    }
    // Rows start in the library's order, row 0 being hit 1; compact and swapRows carry these
    // numbers along afterwards.
    for (int row = 0; row < count; ++row) hitNumbers_[row] = row + 1;
    return true;
  };
  if (tryAllocate(hits)) {
    result.slots = hits;
  } else if (hits > kFallbackListSlots && tryAllocate(kFallbackListSlots)) {
    result.slots = kFallbackListSlots;
    result.reduced = true;
  }
  hitCount_ = result.slots;
  return result;
}

// The offset table keeps its size, so the cache is ready for the next result without another
// start. Versions already in the store file stay there, but no row points to them any more.
void RecordCache::discard() {
  std::fill(recordOffsets_.begin(), recordOffsets_.end(), -1L);
  freeSlots();
  hitCount_ = 0;
  closeLongLineFile();
  // Opening with "w+b" empties the file, so offsets of the new result count from 0 again.
  if (!longLinePath_.empty()) longLineFile_ = std::fopen(longLinePath_.c_str(), "w+b");
}

void RecordCache::closeLongLineFile() {
  if (longLineFile_) std::fclose(longLineFile_);
  longLineFile_ = nullptr;
}

ListLineMode RecordCache::listLineMode() {
  if (mode_ == ListLineMode::Unset) {
    char value[256];
    platform::profileGetString("List", "DataConv", "", value, sizeof value, appIni_.c_str());
    // Only the first two characters are compared, in either case, so "on" and "ON" both select
    // record mode.
    bool record = (value[0] == 'O' || value[0] == 'o') && (value[1] == 'N' || value[1] == 'n');
    mode_ = record ? ListLineMode::Record : ListLineMode::Library;
    if (record) {
      char definition[1024];
      platform::profileGetString("Edit", "List", "", definition, sizeof definition, libraryIni_.c_str());
      listDefinition_ = definition;
    }
  }
  return mode_;
}

std::string RecordCache::buildListLine(int n) {
  return listLineMode() == ListLineMode::Record ? buildRecordLine(n) : buildLibraryLine(n);
}

// The buffer carries the request in and the line out: for hit number 12 it holds "12,1" before the
// call. The low 16 bits of the return value are tested, and 0, 0xFFFE and 0xFFFD give an empty
// line.
std::string RecordCache::buildLibraryLine(int n) {
  std::vector<char> buffer(kListLineBuffer);
  std::snprintf(buffer.data(), buffer.size(), "%d,1", hitNumbers_[n]);
  int produced = api_->TL_List(buffer.data()) & 0xFFFF;
  if (produced == 0 || produced == 0xFFFE || produced == 0xFFFD) return std::string();
  buffer.back() = 0;
  return withoutDoubleBars(buffer.data());
}

std::string RecordCache::buildRecordLine(int n) {
  // The buffer is shared by all rows; emptying it keeps the previous row's record from showing
  // through.
  builderBuffer_[0] = 0;
  // A hit with a saved version is listed from it, so that its local fields can be columns.
  if (hasSavedVersion(n)) {
    if (!readStoredRecord(recordOffsets_[n], builderBuffer_.data(), builderBuffer_.size(), nullptr)) return std::string();
  } else if ((api_->TL_Data(hitNumbers_[n], builderBuffer_.data()) & 0xFFFF) == 0) {
    return std::string();
  }
  builderBuffer_.back() = 0;
  // The CSV codec writes into a caller buffer without a size: leave room for a whole
  // quoted field beyond the longest line a slot or the long line file keeps.
  std::vector<char> line(kListLineBuffer + 3 * TALVO_CSV_FIELD_MAX, 0);
  // Fields begin at the second byte of a list line, which is where listLineField reads them. The
  // blank also keeps the line from being empty, so the slot counts as built even without columns.
  line[0] = ' ';
  for (int column = 0; api_->CSV_geta(listDefinition_.c_str(), column); ++column) {
    char columnItems[TALVO_CSV_FIELD_MAX + 1];
    api_->CSV_gets(listDefinition_.c_str(), column, columnItems, TALVO_CSV_FIELD_MAX);
    std::string value = columnValueFromRecord(builderBuffer_.data(), columnItems);
    // A value can double in length when its quotes are escaped, and needs a few bytes more for
    // separator and enclosing quotes. The first column that might not fit ends the line; later
    // ones are not tried.
    if (std::strlen(line.data()) + 2 * value.size() + 4 >= kListLineBuffer) break;
    api_->CSV_puts(line.data() + 1, column, value.c_str(), 0, 0);
  }
  return std::string(line.data());
}

void RecordCache::listLine(int n, char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = 0;
  if (n < 0 || n >= hitCount_ || !slots_) return;
  char* slot = slots_ + static_cast<std::size_t>(n) * kListSlotSize;
  // An empty line leaves the first byte 0, so a row the library gave nothing for is asked for
  // again at the next call.
  if (slot[0] == 0) {
    std::string line = buildListLine(n);
    // A slot holds 255 bytes and a terminator, so 256 bytes is the first length that has to go to
    // the file. If any file step fails, line stays as it was and its beginning is kept in the
    // slot.
    if (line.size() >= kListSlotSize && longLineFile_ && std::fseek(longLineFile_, 0, SEEK_END) == 0) {
      long offset = std::ftell(longLineFile_);
      // The flush makes a full disk show up here, before a marker is stored for text that never
      // reached the file.
      bool written = std::fwrite(line.data(), 1, line.size(), longLineFile_) == line.size() &&
                     std::fputc('\n', longLineFile_) != EOF && std::fflush(longLineFile_) == 0;
      if (written && offset >= 0) {
        char marker[kListSlotSize];
        // For a line written at offset 1234 the slot becomes the byte 0xFF followed by "1234". No
        // code page 932 character starts with 0xFF, so it cannot be mistaken for text.
        std::snprintf(marker, sizeof marker, "%c%ld", static_cast<char>(kLongLineMarker), offset);
        line = marker;
      }
    }
    copyTerminated(slot, kListSlotSize, line.data(), line.size());
  }
  if (static_cast<unsigned char>(slot[0]) == kLongLineMarker) {
    long offset = std::strtol(slot + 1, nullptr, 10);
    if (!longLineFile_ || std::fseek(longLineFile_, offset, SEEK_SET) != 0) return;
    // One byte past the room tells whether the cut falls inside a two-byte character.
    std::string read;
    int c;
    while (read.size() < size && (c = std::fgetc(longLineFile_)) != EOF && c >= 0x20) read.push_back(static_cast<char>(c));
    copyTerminated(out, size, read.data(), read.size());
    return;
  }
  copyTerminated(out, size, slot, std::strlen(slot));
}

std::string RecordCache::listLine(int n) {
  std::vector<char> buffer(kListLineBuffer);
  listLine(n, buffer.data(), buffer.size());
  return std::string(buffer.data());
}

std::string RecordCache::listLineField(const char* line, int field) const {
  if (!line || !line[0] || field < 1) return std::string();
  char value[TALVO_CSV_FIELD_MAX + 1];
  value[0] = 0;
  // Fields are numbered from 1 but CSV columns from 0, and the first byte of the line lies before
  // the fields. The check above for an empty line is what makes line + 1 a valid address.
  api_->CSV_gets(line + 1, field - 1, value, TALVO_CSV_FIELD_MAX);
  value[TALVO_CSV_FIELD_MAX] = 0;
  return std::string(value);
}

// Copies lines from offset up to the empty line that saveVersion puts after each version. size
// must be at least 1, since a terminator is written even when nothing was read.
bool RecordCache::readStoredRecord(long offset, char* out, std::size_t size, void* owner) {
  std::FILE* file = recordStorePath_.empty() ? nullptr : std::fopen(recordStorePath_.c_str(), "rb");
  if (!file) {
    platform::messageBox(owner, kOpenError, nullptr, platform::kMbOk);
    return false;
  }
  std::size_t used = 0;
  int lines = 0;
  if (std::fseek(file, offset, SEEK_SET) == 0) {
    std::vector<char> line(kStoredLineMax + 1);
    while (std::fgets(line.data(), static_cast<int>(line.size()), file)) {
      std::size_t length = contentLength(line.data());
      if (length == 0) break;
      // Besides the line itself, its line feed and the terminator must fit. With size 10, a 5-byte
      // line passes (0 + 5 + 2 = 7) and sets used to 6; a following 4-byte line would need 12 and
      // ends the copy.
      if (used + length + 2 > size) break;
      std::memcpy(out + used, line.data(), length);
      used += length;
      out[used++] = '\n';
      ++lines;
      // Skip the rest of a line longer than the limit.
      if (!std::strchr(line.data(), '\n')) {
        // Without this the remainder would come back from the next fgets as a line of its own.
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
      }
    }
  }
  out[used] = 0;
  std::fclose(file);
  return lines > 0;
}

bool RecordCache::fetchRecord(int n, char* out, std::size_t size, void* owner) {
  if (size == 0) return false;
  out[0] = 0;
  if (n < 0 || n >= hitCount_) return false;
  // A saved version takes precedence over the library's record.
  long offset = static_cast<std::size_t>(n) < recordOffsets_.size() ? recordOffsets_[n] : -1;
  if (offset >= 0) return readStoredRecord(offset, out, size, owner);
  // This builds the row's list line if it is not there yet, as field 10 of it holds the record
  // position.
  std::string line = listLine(n);
  long position = std::strtol(listLineField(line.c_str(), 10).c_str(), nullptr, 10);
  // A line without a record position (lines built from records carry none) names the
  // record by its hit number instead.
  int record = position > 0 ? static_cast<int>(-position) : hitNumbers_[n];
  recordBuffer_[0] = 0;
  if ((api_->TL_Data(record, recordBuffer_.data()) & 0xFFFF) == 0) return false;
  recordBuffer_.back() = 0;
  copyRecordText(out, size, recordBuffer_.data());
  return true;
}

// Without positions this is plain fetchRecord. With them the record is copied line by line, so
// that each offset refers to out and not to the internal buffer, whose carriage returns are
// dropped on the way. For "001x\n251$At\n" and row tags 1, 251, 0 the positions become 0, 5, -1.
bool RecordCache::recordOfHit(int n, char* out, std::size_t size, FieldLinePositions* positions, void* owner) {
  if (!positions) return fetchRecord(n, out, size, owner);
  std::vector<char> internal(kRecordBuffer);
  bool obtained = fetchRecord(n, internal.data(), internal.size(), owner);
  // Reset before any return below, so a failed fetch leaves no offsets from an earlier record.
  positions->positions.assign(positions->rowTags.size(), -1L);
  if (size == 0) return obtained;
  out[0] = 0;
  if (!obtained) return false;
  std::size_t used = 0;
  for (const char* line = internal.data(); *line;) {
    const char* end = std::strchr(line, '\n');
    std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
    if (length > 0 && line[length - 1] == '\r') --length;
    // Lines are copied whole or not at all; a line left out for lack of room gets no position
    // either.
    if (used + length + 2 > size) break;
    // Only a line that opens with a tag is noted: rows of tag 0 are subfield rows.
    int tag = length >= 3 ? leadingTag(line) : -1;
    if (tag >= 0) {
      for (std::size_t row = 0; row < positions->rowTags.size(); ++row) {
        if (positions->rowTags[row] == tag) {
          positions->positions[row] = static_cast<long>(used);
          // Later rows with the same tag keep -1. When a tag opens several lines, the offset of
          // the last one copied remains.
          break;
        }
      }
    }
    std::memcpy(out + used, line, length);
    used += length;
    out[used++] = '\n';
    if (!end) break;
    line = end + 1;
  }
  out[used] = 0;
  return true;
}

// The text is appended, so earlier versions stay intact and only the offset decides which one is
// read. Saving "001x" as the first version writes "001x\n\n" at offset 0, and the next version
// starts at 6.
bool RecordCache::saveVersion(int n, const char* text, void* owner) {
  if (n < 0 || static_cast<std::size_t>(n) >= recordOffsets_.size()) return false;
  std::FILE* file = recordStorePath_.empty() ? nullptr : std::fopen(recordStorePath_.c_str(), "a+b");
  if (!file) {
    platform::messageBox(owner, kOpenError, nullptr, platform::kMbOk);
    return false;
  }
  // The position after opening for append is not fixed by the C standard; seeking to the end makes
  // ftell return where the text will begin.
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long offset = ok ? std::ftell(file) : -1;
  std::size_t length = std::strlen(text);
  ok = ok && offset >= 0 && std::fwrite(text, 1, length, file) == length;
  // The record ends with an empty line: a line feed after the text's own last line end.
  if (ok && (length == 0 || text[length - 1] != '\n')) ok = std::fputc('\n', file) != EOF;
  ok = ok && std::fputc('\n', file) != EOF;
  // fclose stands first so that the file is closed after a failure too, and its result counts
  // because buffered data may be written only then.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    platform::messageBox(owner, kWriteError, nullptr, platform::kMbOk);
    return false;
  }
  // Reached only after a complete write, so a failed save leaves the earlier version, or the
  // library's record, in force.
  recordOffsets_[n] = offset;
  forgetRecordLine(n);
  return true;
}

// Zeroing the first byte of the slot is enough for listLine to build the line anew. Lines fetched
// from the library do not depend on saved versions and are left alone.
void RecordCache::forgetRecordLine(int n) {
  // Lines built from records are built again from the version now in force.
  if (mode_ == ListLineMode::Record && slots_ && n >= 0 && n < hitCount_) slots_[static_cast<std::size_t>(n) * kListSlotSize] = 0;
}

bool RecordCache::hasSavedVersion(int n) const {
  return n >= 0 && static_cast<std::size_t>(n) < recordOffsets_.size() && recordOffsets_[n] >= 0;
}

void RecordCache::dropSavedVersion(int n) {
  if (n >= 0 && static_cast<std::size_t>(n) < recordOffsets_.size()) recordOffsets_[n] = -1;
  forgetRecordLine(n);
}

// Moves kept rows down in place. With four rows and flags[1..4] = 1, 0, 1, 0, row 0 stays, row 2
// moves to row 1 and 2 is returned. flags needs hitCount_ + 1 entries, the first of which is not
// read.
int RecordCache::compact(const unsigned char* flags) {
  int kept = 0;
  for (int i = 0; i < hitCount_; ++i) {
    if (flags[i + 1] == 0) continue;
    // kept never exceeds i, so a move overwrites only rows that have already been dealt with.
    if (kept != i) {
      if (slots_) std::memcpy(slots_ + static_cast<std::size_t>(kept) * kListSlotSize,
                              slots_ + static_cast<std::size_t>(i) * kListSlotSize, kListSlotSize);
      if (static_cast<std::size_t>(i) < recordOffsets_.size()) recordOffsets_[kept] = recordOffsets_[i];
      hitNumbers_[kept] = hitNumbers_[i];
    }
    ++kept;
  }
  // Clears the offsets behind the last kept row, so those rows no longer point to a saved version.
  for (int i = kept; i < hitCount_ && static_cast<std::size_t>(i) < recordOffsets_.size(); ++i) recordOffsets_[i] = -1;
  hitCount_ = kept;
  return kept;
}

void RecordCache::swapRows(int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= hitCount_ || b >= hitCount_) return;
  if (slots_) {
    char temp[kListSlotSize];
    char* pa = slots_ + static_cast<std::size_t>(a) * kListSlotSize;
    char* pb = slots_ + static_cast<std::size_t>(b) * kListSlotSize;
    std::memcpy(temp, pa, kListSlotSize);
    std::memcpy(pa, pb, kListSlotSize);
    std::memcpy(pb, temp, kListSlotSize);
  }
  std::swap(recordOffsets_[a], recordOffsets_[b]);
  // The hit number travels with the row, so a line not built yet is still asked for under the
  // right hit after sorting.
  std::swap(hitNumbers_[a], hitNumbers_[b]);
}

}  // namespace app
