// Reads tagged record text (three-digit tag + content per line, records separated by an empty
// line) into source records, checking every line against what a disc record can hold.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace mkdisc {

struct Field {
  int tag = 0;
  std::string content;  // code page 932, without the tag and the line end
};

struct SourceRecord {
  std::vector<Field> fields;  // in input order
  long number = 0;            // 1-based position in the input
  long firstLine = 0;         // input line of the first field
  long long byteOffset = -1;  // MARC 21 input: file offset of the record's first byte
  std::string source;         // input file name, when the record came from a file

  // Content of the first field with this tag, or null.
  const Field* find(int tag) const;
};

enum class InputEncoding { cp932, utf8 };

// Longest field content and record body a disc record can hold.
constexpr std::size_t kMaxFieldLength = 32768;

// Position of a record in its input, for error texts:
// "in.txt: line 12, record 3 (001 00000002)" (without the file name for records from memory);
// "in.mrc: record 3 at byte 1234 (001 00000002)" for MARC 21 input.
std::string describeRecord(const SourceRecord& record);

// Opens an input file for reading twice: a directory, FIFO or device is refused by name.
std::FILE* openInputFile(const std::string& path, std::string& error);

// Source of records for the builder: a file, a text in memory, or a generator.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Fills record with the next record; false at the end or on an error (then error is set).
  virtual bool next(SourceRecord& record, std::string& error) = 0;
  // Starts again from the first record (the builder reads its input twice).
  virtual bool rewind(std::string& error) = 0;
};

// Reads tagged text from a file. Lines end with LF or CR LF; a line of blanks separates records
// like an empty one. Errors name the input line and the record.
class TaggedFileReader : public RecordSource {
 public:
  TaggedFileReader(std::string path, InputEncoding encoding);
  ~TaggedFileReader() override;
  TaggedFileReader(const TaggedFileReader&) = delete;
  TaggedFileReader& operator=(const TaggedFileReader&) = delete;

  bool open(std::string& error);
  bool next(SourceRecord& record, std::string& error) override;
  bool rewind(std::string& error) override;

 private:
  bool readLine(std::string& line);

  std::string path_;
  InputEncoding encoding_;
  std::FILE* file_ = nullptr;
  long line_ = 0;
  long records_ = 0;
};

// Records held in memory (tests and the generator).
class MemoryRecordSource : public RecordSource {
 public:
  explicit MemoryRecordSource(std::vector<SourceRecord> records) : records_(std::move(records)) {}
  bool next(SourceRecord& record, std::string& error) override;
  bool rewind(std::string&) override {
    position_ = 0;
    return true;
  }

 private:
  std::vector<SourceRecord> records_;
  std::size_t position_ = 0;
};

// Parses tagged text held in memory (code page 932). Returns false with error on bad input.
bool parseTaggedText(const std::string& text, std::vector<SourceRecord>& records, std::string& error);

// Checks one line and splits it into a field; error names the problem (no position).
bool parseFieldLine(const std::string& line, Field& field, std::string& error);

// True when text is valid code page 932 without control characters; offset receives the
// position of the first bad byte.
bool validCp932(const std::string& text, std::size_t& offset);

// UTF-8 text to code page 932; false when a character has no code page 932 form.
bool utf8ToCp932(const std::string& utf8, std::string& cp932);

}  // namespace mkdisc
