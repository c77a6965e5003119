// Reads MARC 21 bulk data (ISO 2709 or MARCXML, UTF-8) as source records through the
// crosswalk read backwards; a faulty record is reported and skipped.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "marc21/marcxml_reader.h"
#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

// One file; MARCXML when its first character other than blanks, line ends and a byte-order
// mark is "<", ISO 2709 otherwise. Records keep their number within the file and the byte
// offset of their start, which error texts name.
class Marc21FileReader : public RecordSource {
 public:
  // report receives one message per record skipped (and one per character replaced record),
  // on the first reading of the file only (the builder reads its input twice).
  Marc21FileReader(std::string path, std::function<void(const std::string&)> report);
  ~Marc21FileReader() override;
  Marc21FileReader(const Marc21FileReader&) = delete;
  Marc21FileReader& operator=(const Marc21FileReader&) = delete;

  bool next(SourceRecord& record, std::string& error) override;
  bool rewind(std::string& error) override;

  long skipped() const { return skipped_; }
  // MARC 21 fields and subfields with no place in the record text, with how often they were met.
  const std::map<std::string, long>& unplaced() const { return unplaced_; }

 private:
  bool open(std::string& error);
  bool nextIso(marc21::Record& record, std::string& error, bool& bad);
  bool nextXml(marc21::Record& record, std::string& error, bool& bad);
  bool convert(const marc21::Record& in, SourceRecord& out);
  void skip(long number, std::size_t offset, const std::string& why);
  std::string where(long number, std::size_t offset) const;

  std::string path_;
  std::function<void(const std::string&)> report_;
  std::FILE* file_ = nullptr;
  bool xml_ = false;
  bool firstPass_ = true;
  bool atEnd_ = false;          // ISO 2709: the file is read to its end
  bool finished_ = false;       // the last record was handed out
  std::string buffer_;          // ISO 2709: bytes read and not yet cut; MARCXML: the document
  std::size_t position_ = 0;    // in buffer_
  std::size_t bufferStart_ = 0; // file offset of buffer_[0]
  std::unique_ptr<marc21::MarcXmlReader> xmlReader_;
  long records_ = 0;
  long skipped_ = 0;
  long current_ = 0;            // number of the record being read
  std::size_t currentOffset_ = 0;
  std::map<std::string, long> unplaced_;
};

}  // namespace mkdisc
