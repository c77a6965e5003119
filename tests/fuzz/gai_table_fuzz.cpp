// Fuzz target: the external-character table loader and the conversion of field contents.
//
// Input: a byte choosing the level and the tag, two bytes giving where the table text ends,
// then the table text and the field content. The table is loaded from the text as a file;
// the content (cut at its first NUL, as the record builder passes it) is converted at the
// chosen level, and also through the fixed table of the project's data folder. Checked
// besides memory safety: the table stays within its limits with terminated texts; the
// conversion appends exactly what it reports, starting with the three-digit tag; and at a
// level above 0 the converted content consists of whole characters (no lead byte is left
// without its trail byte to join the next field's bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "records/convert.h"
#include "records/gai_table.h"
#include "shared/cp932.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

const ConversionState& projectTable() { return fuzzsupport::shippedExternalTable(); }

void checkTable(const ConversionState& state) {
  require(state.tableLoaded);
  require(state.entries.size() <= kExternalEntriesMax && state.texts.size() <= kExternalTextsMax);
  for (const auto& text : state.texts) require(std::memchr(text.data(), 0, text.size()) != nullptr);
  for (const ExternalEntry& entry : state.entries)
    if (entry.kind == ExternalEntry::Kind::Text) require(entry.text < state.texts.size());
  require(state.entries.empty() || state.reservedStart < state.entries.size());
}

// True when text, walked as code page 932, ends on a character boundary.
bool wholeCharacters(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (cp932::isLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

void checkConversion(const ConversionState& state, int tag, const std::string& content, int level) {
  std::string out = "prefix";
  const std::size_t appended = GAI_convertField(state, tag, content.c_str(), content.size(), level, out);
  require(out.size() == 6 + appended && out.compare(0, 6, "prefix") == 0);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", tag);
  require(appended >= 3 && out.compare(6, 3, digits) == 0);
  const std::string converted = out.substr(9);
  if (level == 0) {
    require(converted == content);
  } else {
    require(converted.find('\0') == std::string::npos);
    require(wholeCharacters(converted));
  }
  std::string viaAppend;
  GAI_appendField(state, tag, content.c_str(), content.size(), level, viaAppend);
  require(viaAppend == out.substr(6));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 65536) return 0;
  static const int kLevels[] = {0, 1, 2, 3, 99, 2, 3, 3};
  static const int kTags[] = {251, 650, 655, 659, 751, 377, 999, 260};
  const int level = kLevels[data[0] & 7];
  const int tag = kTags[(data[0] >> 3) & 7];
  const std::size_t split = 3 + ((static_cast<std::size_t>(data[1]) << 8 | data[2]) % (size - 2));
  std::vector<std::uint8_t> tableText(data + 3, data + split);

  ConversionState state;
  if (tableText.empty()) {
    GAI_loadStream(state, nullptr);
  } else {
    std::FILE* file = fmemopen(tableText.data(), tableText.size(), "r");
    if (!file) return 0;
    GAI_loadStream(state, file);
    std::fclose(file);
  }
  checkTable(state);

  const char* rest = reinterpret_cast<const char*>(data) + split;
  const std::string content(rest, strnlen(rest, size - split));
  checkConversion(state, tag, content, level);
  checkConversion(projectTable(), tag, content, level);
  return 0;
}
