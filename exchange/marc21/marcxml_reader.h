// A strict reader of MARCXML (collection, record, leader, controlfield, datafield, subfield).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "marc21/iso2709_reader.h"
#include "marc21/record.h"

namespace marc21 {

// Reads the records of one MARCXML document held in memory, in UTF-8: a <collection> of
// <record> elements, or a single <record>, in the MARC21/slim namespace or in none. Markup
// the format does not have (another element, a document type declaration, an entity other
// than the five of XML and character references) is refused, as are malformed XML and text
// that is not UTF-8. A record with a fault is skipped and reading goes on after its end tag.
class MarcXmlReader {
 public:
  enum class Step {
    Record,  // record holds the next record
    Bad,     // the record numbered recordNumber() is skipped; problem says why and where
    End,     // no more records
    Fatal,   // the document cannot be read on; problem says why and where
  };

  explicit MarcXmlReader(const std::string& text) : text_(text) {}

  // Offsets in problem count from the start of the document.
  Step next(Record& record, ReadProblem& problem);

  long recordNumber() const { return records_; }
  std::size_t recordStart() const { return recordStart_; }  // offset of the record's start tag

 private:
  struct Attribute {
    std::string name;
    std::string value;
  };
  struct Tag {
    std::string prefix;
    std::string local;
    std::vector<Attribute> attributes;
    bool empty = false;  // <x/>
    std::size_t offset = 0;
  };

  bool prolog(ReadProblem& problem);
  bool skipMisc(ReadProblem& problem);
  bool startTag(Tag& tag, ReadProblem& problem);
  bool endTag(const Tag& open, ReadProblem& problem);
  bool text(std::string& out, ReadProblem& problem);
  bool name(std::string& out);
  bool reference(std::string& out, ReadProblem& problem);
  bool marcElement(const Tag& tag, const char* local, ReadProblem& problem) const;
  const std::string* attribute(const Tag& tag, const char* name) const;
  bool record(const Tag& open, Record& out, ReadProblem& problem);
  bool element(Tag& tag, ReadProblem& problem);
  bool fail(ReadProblem& problem, std::size_t offset, std::string message) const;
  void skipRecord(const Tag& open);

  std::string namespaceOf(const Tag& tag) const;

  const std::string& text_;
  Tag recordTag_;
  std::size_t position_ = 0;
  bool started_ = false;
  bool inCollection_ = false;
  bool done_ = false;
  Tag root_;
  long records_ = 0;
  std::size_t recordStart_ = 0;
};

}  // namespace marc21
