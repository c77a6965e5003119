// MARC 21 input files: records cut and checked, read back into the record text, faults skipped.
#include "tools/mkdisc/marc21_input.h"

#include <cerrno>
#include <cstring>

#include "marc21/crosswalk_back.h"
#include "marc21/iso2709_reader.h"
#include "marc21/text_from_utf8.h"

namespace mkdisc {
namespace {

// Reads one MARC 21 file, ISO 2709 or XML, as a source of tagged records. next() opens the file on
// first use, lets nextIso or nextXml fetch a record, and passes it to convert, looping over faulty
// ones until one is good. Both fetchers set current_ and currentOffset_, which the messages and
// the finished record rely on. False with an empty error means the end of the file, false with a
// text means a failure. firstPass_ keeps a second reading from reporting and counting the same
// faults again.
constexpr std::size_t kReadBlock = 1 << 20;

}  // namespace

Marc21FileReader::Marc21FileReader(std::string path, std::function<void(const std::string&)> report)
    : path_(std::move(path)), report_(std::move(report)) {}

Marc21FileReader::~Marc21FileReader() {
  if (file_) std::fclose(file_);
}

bool Marc21FileReader::open(std::string& error) {
  file_ = openInputFile(path_, error);
  if (file_ == nullptr) return false;
  char start[64];
  const std::size_t n = std::fread(start, 1, sizeof start, file_);
  // Looks past a UTF-8 byte order mark and white space: with a mark, a newline and then "<", i
  // goes from 3 to 4 and the file is taken as XML. Without a "<" there, within the first 64 bytes,
  // it is read as ISO 2709.
  std::size_t i = n >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  while (i < n && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n')) ++i;
  xml_ = i < n && start[i] == '<';
  std::rewind(file_);
  return true;
}

bool Marc21FileReader::rewind(std::string& error) {
  if (!file_ && !open(error)) return false;
  // Must come before records_ is reset. A rewind before anything was read leaves the first pass in
  // force; finished_ covers XML input, which does not count in records_.
  if (records_ > 0 || finished_) firstPass_ = false;
  std::rewind(file_);
  buffer_.clear();
  position_ = 0;
  bufferStart_ = 0;
  atEnd_ = false;
  // Without a reader, nextXml loads the file into buffer_ afresh.
  xmlReader_.reset();
  records_ = 0;
  return true;
}

std::string Marc21FileReader::where(long number, std::size_t offset) const {
  return path_ + ": record " + std::to_string(number) + " at byte " + std::to_string(offset);
}

void Marc21FileReader::skip(long number, std::size_t offset, const std::string& why) {
  if (!firstPass_) return;
  ++skipped_;
  if (report_) report_(where(number, offset) + ": " + why + "; the record is skipped");
}

// The next record's bytes, read on in blocks until a record terminator or the end of the file.
bool Marc21FileReader::nextIso(marc21::Record& record, std::string& error, bool& bad) {
  std::string bytes;
  std::size_t start = 0;
  for (;;) {
    // Works on a copy, so position_ stays at the record's start if the cut is given up and tried
    // again with more bytes.
    std::size_t cut = position_;
    const bool found = marc21::nextIso2709(buffer_, cut, bytes, start);
    // A record lacking its terminator may merely be cut off by the block's end, so it is accepted
    // only when no more bytes can come.
    if (found && (bytes.back() == '\x1D' || atEnd_)) {
      position_ = cut;
      break;
    }
    if (!found && atEnd_) return false;
    buffer_.erase(0, position_);
    // Keeps offsets relative to the file: after 1000 used bytes are dropped, a record at 50 in the
    // buffer is at byte 1050.
    bufferStart_ += position_;
    position_ = 0;
    const std::size_t size = buffer_.size();
    buffer_.resize(size + kReadBlock);
    const std::size_t n = std::fread(&buffer_[size], 1, kReadBlock, file_);
    buffer_.resize(size + n);
    if (n < kReadBlock) {
      if (std::ferror(file_)) {
        error = path_ + ": cannot read the input file: " + std::strerror(errno);
        return false;
      }
      atEnd_ = true;
    }
  }
  // Faulty records are numbered too, so a number in a message is the record's place in the file.
  current_ = ++records_;
  currentOffset_ = bufferStart_ + start;
  marc21::ReadProblem problem;
  bad = !marc21::parseIso2709(bytes, record, problem);
  // The problem's offset counts from the record's start here, hence the sum; nextXml prints its
  // offset as it is.
  if (bad) skip(current_, currentOffset_, problem.message + " (byte " + std::to_string(currentOffset_ + problem.offset) + ")");
  return true;
}

bool Marc21FileReader::nextXml(marc21::Record& record, std::string& error, bool& bad) {
  if (!xmlReader_) {
    buffer_.clear();
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;) buffer_.append(block, n);
    if (std::ferror(file_)) {
      error = path_ + ": cannot read the input file: " + std::strerror(errno);
      return false;
    }
    xmlReader_ = std::make_unique<marc21::MarcXmlReader>(buffer_);
  }
  marc21::ReadProblem problem;
  const marc21::MarcXmlReader::Step step = xmlReader_->next(record, problem);
  current_ = xmlReader_->recordNumber();
  currentOffset_ = xmlReader_->recordStart();
  switch (step) {
    case marc21::MarcXmlReader::Step::Record: bad = false; return true;
    case marc21::MarcXmlReader::Step::Bad:
      bad = true;
      skip(current_, currentOffset_, problem.message + " (byte " + std::to_string(problem.offset) + ")");
      return true;
    // error is still empty from next(), which marks this as a plain end.
    case marc21::MarcXmlReader::Step::End: return false;
    case marc21::MarcXmlReader::Step::Fatal: break;
  }
  error = path_ + ": byte " + std::to_string(problem.offset) + ": " + problem.message;
  return false;
}

// The record text of one MARC 21 record, checked as the tagged input is.
bool Marc21FileReader::convert(const marc21::Record& in, SourceRecord& out) {
  std::vector<std::string> unplaced;
  const std::vector<marc21::TaggedField> fields = marc21::crosswalkBack(in, &unplaced);
  // Clears what a record skipped halfway left in out.
  out = SourceRecord();
  out.number = current_;
  out.byteOffset = static_cast<long long>(currentOffset_);
  out.source = path_;
  std::size_t replaced = 0;
  for (const marc21::TaggedField& tagged : fields) {
    char tag[8];
    // Tag 1 becomes "001", put before the content to form the line that parseFieldLine checks.
    std::snprintf(tag, sizeof tag, "%03d", tagged.tag);
    Field field;
    std::string problem;
    if (!parseFieldLine(tag + marc21::recordTextFromUtf8(tagged.content, replaced), field, problem)) {
      skip(current_, currentOffset_, problem);
      return false;
    }
    out.fields.push_back(std::move(field));
  }
  if (out.fields.empty() || out.fields.front().tag != 1) {
    skip(current_, currentOffset_, "the record has no 001 control number field");
    return false;
  }
  // Reached by accepted records alone, so a skipped one adds nothing to the unplaced counts.
  if (firstPass_) {
    for (const std::string& what : unplaced) ++unplaced_[what];
    if (replaced > 0 && report_)
      report_(describeRecord(out) + ": " + std::to_string(replaced) +
              " characters that code page 932 cannot hold are stored as the geta mark (U+3013)");
  }
  return true;
}

bool Marc21FileReader::next(SourceRecord& record, std::string& error) {
  error.clear();
  if (!file_ && !open(error)) return false;
  for (;;) {
    marc21::Record marc;
    bool bad = false;
    if (!(xml_ ? nextXml(marc, error, bad) : nextIso(marc, error, bad))) {
      finished_ = true;
      return false;
    }
    if (!bad && convert(marc, record)) return true;
  }
}

}  // namespace mkdisc
