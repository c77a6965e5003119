// Local fields 990-999: reading them back, checking, composing and saving record versions.
#include "app/logic/local_fields.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "shared/cp932.h"

namespace app {

namespace {

// Reads the local fields out of a record's text, checks them, turns them back into lines and saves
// them through the record cache. Index i stands for tag 990 + i in both arrays, and the first two
// always carry this code. saveLocalFields checks before it composes, then puts the new lines at
// the end of the hit's current record and stores the result as a new version.
const char kDefaultCode[] = "A";

// Tag of a line that opens with three digits, else -1.
int tagOf(const char* line) {
  // A shorter line fails at its terminating NUL, so nothing beyond it is read.
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
  }
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// Byte offset of the first line opening with "99", or npos.
std::size_t firstLocalLine(const std::string& record) {
  // Only line starts are tested, so a "99" inside a value does not count.
  for (std::size_t at = 0; at < record.size();) {
    if (record.compare(at, 2, "99") == 0) return at;
    std::size_t end = record.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string::npos;
}

bool hasControlCharacter(const std::string& text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up could be negative and pass for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A lead byte with no trail byte after it, or with a trail byte no two-byte character has.
bool hasBrokenCharacter(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!cp932::isLeadByte(static_cast<unsigned char>(text[i]))) continue;
    if (i + 1 >= text.size()) return true;
    unsigned char trail = static_cast<unsigned char>(text[i + 1]);
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return true;
    // Steps over the trail byte, which could otherwise be taken for a lead byte itself.
    ++i;
  }
  return false;
}

std::string tagProblem(int tag, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "%d の%s", tag, what);
  return text;
}

}  // namespace

LocalFields emptyLocalFields() {
  LocalFields fields;
  fields.codes.fill(kDefaultCode);
  return fields;
}

LocalFields localFieldsOfRecord(const char* record) {
  LocalFields fields = emptyLocalFields();
  std::string text(record ? record : "");
  for (std::size_t at = firstLocalLine(text); at != std::string::npos && at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A carriage return left in the value would be refused as a control character on the next
    // save.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int tag = line.size() >= 3 ? tagOf(line.c_str()) : -1;
    if (tag >= kFirstLocalTag && tag < kFirstLocalTag + kLocalFieldCount) {
      std::size_t i = static_cast<std::size_t>(tag - kFirstLocalTag);
      if (line.size() >= 5 && line[3] == '$') {
        // "992$Babc" gives code "B" and value "abc" at index 2. When a tag occurs twice, the later
        // line replaces the earlier one.
        fields.codes[i] = line.substr(4, 1);
        fields.values[i] = line.substr(5);
      } else {
        // Codes start out as "A", so without this a line such as "992abc" would gain a "$A" when
        // written back.
        fields.codes[i].clear();
        fields.values[i] = line.substr(3);
      }
      if (i < 2) fields.codes[i] = kDefaultCode;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return fields;
}

std::string localFieldLines(const LocalFields& fields) {
  std::string lines;
  for (int i = 0; i < kLocalFieldCount; ++i) {
    const std::string& value = fields.values[static_cast<std::size_t>(i)];
    // A field is deleted by emptying its value, since no line is then written for it.
    if (value.empty()) continue;
    const std::string& code = i < 2 ? std::string(kDefaultCode) : fields.codes[static_cast<std::size_t>(i)];
    lines += std::to_string(kFirstLocalTag + i);
    if (!code.empty()) lines += "$" + code.substr(0, 1);
    lines += value + "\n";
  }
  return lines;
}

std::string localFieldsProblem(const LocalFields& fields) {
  for (int i = 0; i < kLocalFieldCount; ++i) {
    int tag = kFirstLocalTag + i;
    const std::string& value = fields.values[static_cast<std::size_t>(i)];
    const std::string& code = fields.codes[static_cast<std::size_t>(i)];
    // The limit counts bytes: 127 two-byte characters fit, 128 make 256 and are refused. The first
    // problem in tag order is the one reported.
    if (value.size() > kLocalValueMax) return tagProblem(tag, "値が255バイトを超えています。");
    if (hasControlCharacter(value)) return tagProblem(tag, "値に改行などの制御文字は入力できません。");
    if (hasBrokenCharacter(value)) return tagProblem(tag, "値に不完全な全角文字があります。");
    // Codes of 990 and 991 are not checked because localFieldLines writes "A" whatever they hold.
    // A '$' is refused because it opens a subfield.
    if (i >= 2 && !code.empty() &&
        (code.size() != 1 || code[0] <= 0x20 || code[0] >= 0x7F || code[0] == '$')) {
      return tagProblem(tag, "サブフィールドコードは半角英数字１文字で指定して下さい。");
    }
  }
  return std::string();
}

std::string recordWithLocalFields(const std::string& record, bool fromStore, const std::string& lines) {
  std::string base = record;
  if (fromStore) {
    // A record that is not from the store keeps its own lines opening with "99", and the new ones
    // follow them.
    std::size_t cut = firstLocalLine(base);
    if (cut != std::string::npos) base.resize(cut);
  }
  // Without a closing line feed the first local line would run on from the record's last line.
  if (!base.empty() && base.back() != '\n') base.push_back('\n');
  return base + lines;
}

LocalSave saveLocalFields(RecordCache& cache, int n, const LocalFields& fields, bool changed, void* owner,
                          std::string* problem) {
  if (!changed) return LocalSave::Unchanged;
  std::string why = localFieldsProblem(fields);
  if (!why.empty()) {
    if (problem) *problem = why;
    return LocalSave::Invalid;
  }
  std::string lines = localFieldLines(fields);
  // Decides two things: whether empty fields leave a saved version to drop, and whether the text
  // read below already ends in local lines that must be replaced.
  bool fromStore = cache.hasSavedVersion(n);
  if (lines.empty()) {
    if (!fromStore) return LocalSave::Nothing;
    cache.dropSavedVersion(n);
    return LocalSave::Removed;
  }
  std::vector<char> record(kRecordBuffer);
  // The current record is read only once there are lines to add, and a failed read returns before
  // anything is written.
  if (!cache.recordOfHit(n, record.data(), record.size(), nullptr, owner)) return LocalSave::Failed;
  std::string text = recordWithLocalFields(record.data(), fromStore, lines);
  return cache.saveVersion(n, text.c_str(), owner) ? LocalSave::Saved : LocalSave::Failed;
}

}  // namespace app
