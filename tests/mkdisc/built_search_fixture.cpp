// Searches through the engine on databases the builder made in the test.
#include "mkdisc/built_search_fixture.h"

#include <vector>

#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "engine/search_state.h"
#include "records/record_format.h"
#include "shared/cp932.h"
#include "tools/mkdisc/index_entries.h"

namespace mkdisc_test {

namespace {

// A CSV field in double quotes; quote and backslash are escaped, two-byte characters kept whole.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // In code page 932 the second byte of a character may be 0x5C, the backslash: 表 is 0x95 0x5C.
    // Taking the pair whole keeps that byte from being escaped. A lead byte at the very end has no
    // partner and is copied as a single byte.
    if (cp932::isLeadByte(b) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    if (b == '"' || b == '\\') out += '\\';
    out += static_cast<char>(b);
  }
  return out + "\"";
}

}  // namespace

std::string field(const mkdisc::SourceRecord& record, int tag, char code) {
  // A field with the tag but without the subfield does not end the search; later fields with the
  // same tag are tried too.
  for (const auto& f : record.fields)
    if (f.tag == tag)
      for (const auto& [c, value] : mkdisc::subfieldsOf(f.content))
        if (c == code) return value;
  return {};
}

std::string request(std::initializer_list<std::pair<int, std::string>> fields) {
  // Field numbers index this vector unchecked, so they must lie in 1 to 23; 0 would replace the
  // mode column. Columns not given stay empty between their commas.
  std::vector<std::string> columns(24);
  columns[0] = "0";
  for (const auto& [number, text] : fields) columns[static_cast<std::size_t>(number)] = quoted(text);
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) line += (i ? "," : "") + columns[i];
  return line;
}

bool openDatabase(OpenedDatabase& opened, const std::string& path) {
  auto& db = opened.ctx->databases;
  db.table.resize(1);
  db.table[0].location = path;
  if (talvo::openDisc(*opened.ctx, path, true) != 0) return false;
  // The current database is counted from 1, so 1 means table[0].
  db.current = 1;
  db.currentDataPath = path;
  return true;
}

std::set<long> hitRecordNumbers(OpenedDatabase& opened, const std::string& text) {
  std::set<long> numbers;
  talvo::Context& ctx = *opened.ctx;
  // A failed search and one without hits both give the empty set.
  if (talvo::searchCommand(ctx, text.c_str()) <= 0) return numbers;
  namespace rf = talvo::record_format;
  for (int hit = 1; hit <= talvo::keptHitCount(ctx.search); ++hit) {
    const std::int32_t address = talvo::hitAddress(ctx.search, hit);
    // The length has to be known before the record can be read, so the first two bytes are fetched
    // alone and masked, then the whole record is read from the same address.
    unsigned char length[2];
    if (talvo::readRecordBytes(ctx, address, length, 2) != 0) continue;
    const std::size_t total = ((length[0] << 8) | length[1]) & rf::kLengthMask;
    std::vector<unsigned char> bytes(total);
    if (total < 8 || talvo::readRecordBytes(ctx, address, bytes.data(), total) != 0) continue;
    // The record number is found from the end of the record: it comes last, or in layout B just
    // before the count trailer.
    const std::size_t trailer = total - rf::kRecordNumberSize - (opened.layoutB ? rf::kCountTrailerSize : 0);
    numbers.insert(rf::decodeRecordNumber(bytes.data() + trailer));
  }
  return numbers;
}

bool finds(OpenedDatabase& opened, const std::string& text, long number) {
  return hitRecordNumbers(opened, text).count(number) != 0;
}

}  // namespace mkdisc_test
