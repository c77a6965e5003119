// Fuzz target: the tagged record reader of the disc builder on random input files.
//
// Input: a byte choosing the encoding (code page 932 or UTF-8), then the file. The file is
// read through TaggedFileReader twice (the builder reads its input twice, with a rewind in
// between), and as code page 932 also through parseTaggedText. Checked besides memory
// safety: every record returned starts with its 001 field and holds tags 0-999 with contents
// no longer than a disc record can hold, in valid code page 932; an error comes with a text;
// both passes return the same records; the file reader and the memory parser agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tools/mkdisc/tagged_reader.h"

namespace {

using namespace mkdisc;

using fuzzsupport::require;

void checkRecord(const SourceRecord& record) {
  require(!record.fields.empty() && record.fields.front().tag == 1);
  require(record.number >= 1 && record.firstLine >= 1);
  for (const Field& field : record.fields) {
    require(field.tag >= 0 && field.tag <= 999);
    require(field.content.size() <= kMaxFieldLength);
    std::size_t offset = 0;
    require(validCp932(field.content, offset));
  }
}

bool sameRecords(const std::vector<SourceRecord>& a, const std::vector<SourceRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].number != b[i].number || a[i].firstLine != b[i].firstLine || a[i].fields.size() != b[i].fields.size())
      return false;
    for (std::size_t k = 0; k < a[i].fields.size(); ++k)
      if (a[i].fields[k].tag != b[i].fields[k].tag || a[i].fields[k].content != b[i].fields[k].content) return false;
  }
  return true;
}

// Reads records until the end or the first error; true when the end was reached cleanly.
bool readAll(RecordSource& source, std::vector<SourceRecord>& records) {
  records.clear();
  for (int count = 0; count < 100000; ++count) {
    SourceRecord record;
    std::string error;
    if (!source.next(record, error)) {
      return error.empty();
    }
    require(error.empty());
    checkRecord(record);
    records.push_back(std::move(record));
  }
  std::abort();  // more records than the input has lines
}

const std::string& scratchPath() {
  static const std::string path = fuzzsupport::scratchFileName("tagged-reader-fuzz");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 200000) return 0;
  const InputEncoding encoding = (data[0] & 1) ? InputEncoding::utf8 : InputEncoding::cp932;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  TaggedFileReader reader(scratchPath(), encoding);
  std::string error;
  require(reader.open(error));
  std::vector<SourceRecord> first, second;
  const bool firstClean = readAll(reader, first);
  require(reader.rewind(error));
  const bool secondClean = readAll(reader, second);
  require(firstClean == secondClean && sameRecords(first, second));

  if (encoding == InputEncoding::cp932 && text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    std::vector<SourceRecord> parsed;
    const bool parsedClean = parseTaggedText(text, parsed, error);
    require(parsedClean || !error.empty());
    for (const SourceRecord& record : parsed) checkRecord(record);
    // The memory parser returns nothing on an error; on clean input both read the same.
    if (parsedClean && firstClean) require(sameRecords(first, parsed));
    require(parsedClean == firstClean);
  }
  std::remove(scratchPath().c_str());
  return 0;
}
