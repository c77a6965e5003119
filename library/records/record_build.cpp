// Decoding stored records into tagged record text: directory, trailers, inversion, synthesised lines.
#include "records/record_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace talvo {

namespace fmt = record_format;

char* TextBuffer::append(const std::string& text, std::size_t reserve) {
  if (truncated_ || length_ + text.size() + 1 + reserve > capacity_) {
    truncated_ = true;
    return nullptr;
  }
  char* start = data_ + length_;
  std::memcpy(start, text.data(), text.size());
  length_ += text.size();
  data_[length_] = 0;
  return start;
}

bool TextBuffer::appendTerminator() {
  if (truncated_ || length_ + 2 > capacity_) {
    truncated_ = true;
    return false;
  }
  ++length_;
  data_[length_] = 0;
  return true;
}

int REC_lineTag(const char* line) {
  if (line == nullptr) return -1;
  int tag = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    tag = tag * 10 + (line[i] - '0');
  }
  return tag;
}

int REC_detectGeneration(const unsigned char* directory, unsigned count) {
  bool has801 = false;
  for (unsigned i = 0; i < count; ++i) {
    const int tag = fmt::decodeTag(directory[i * 4], directory[i * 4 + 1]);
    if (tag == 5) return 2006;
    if (tag == 801) has801 = true;
  }
  return has801 ? 2002 : 1981;
}

namespace {

enum class Mode { Text, Lines };

// Where decoded lines go: the whole text with its line end, or separate strings.
class LineSink {
 public:
  LineSink(Mode mode, TextBuffer& out, bool crlf, LineTableRow* table)
      : mode_(mode), out_(out), lineEnd_(mode == Mode::Text && crlf ? "\r\n" : "\n"), table_(table) {
    if (table_ == nullptr) return;
    for (LineTableRow* row = table_; row->tag != -1; ++row) {
      row->line = nullptr;
      if (row->tag == 280) matchSeriesAs280_ = true;
    }
  }

  // Writes one line; once a line does not fit, the rest of the record is dropped.
  void put(int tag, std::string& line) {
    line += lineEnd_;
    char* start = out_.append(line, mode_ == Mode::Lines ? 1 : 0);
    if (start == nullptr) return;
    if (table_ != nullptr) note(tag, start);
    if (mode_ == Mode::Lines) out_.appendTerminator();
  }

  void put(int tag, const char* text) {
    std::string line(text);
    put(tag, line);
  }

  // Gives the first line of each wanted tag to its table row.
  void note(int tag, char* start) {
    int matched = tag;
    if (matchSeriesAs280_ && (tag == 281 || tag == 581)) matched = tag - 1;
    while (table_[cursor_].tag != -1 && table_[cursor_].tag < matched) ++cursor_;
    if (table_[cursor_].tag == matched) {
      table_[cursor_].line = start;
      ++cursor_;
    }
  }

 private:
  Mode mode_;
  TextBuffer& out_;
  const char* lineEnd_;
  LineTableRow* table_;
  std::size_t cursor_ = 0;
  bool matchSeriesAs280_ = false;
};

void setReadError(RecordState& state, Mode mode, long bodyLength) {
  if (mode == Mode::Lines) {
    state.lastError = "読み込みエラー";
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "\n読み込みエラー:%04x(%d)", static_cast<unsigned>(bodyLength),
                static_cast<int>(bodyLength));
  state.lastError = text;
}

// Decimal value of up to the first 8 characters of a 001 content.
long recordNumberFromContent(const unsigned char* content, std::size_t length) {
  std::size_t i = 0;
  const std::size_t limit = std::min<std::size_t>(length, 8);
  while (i < limit && content[i] == ' ') ++i;
  long value = 0;
  for (; i < limit && content[i] >= '0' && content[i] <= '9'; ++i) value = value * 10 + (content[i] - '0');
  return value;
}

std::string numberedLine(const char* pattern, long number) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, number);
  return text;
}

// Reads the body at address into state.raw; returns its length or -1.
long readBody(RecordState& state, const RecordSource& source, long address, Mode mode) {
  if (!source.read || address < 0) {
    setReadError(state, mode, 0);
    return -1;
  }
  unsigned char word[2];
  if (source.read(address, word, 2) != 0) {
    setReadError(state, mode, 0);
    return -1;
  }
  unsigned lengthWord = fmt::readBigEndian16(word);
  if (mode == Mode::Text && (lengthWord & fmt::kAlternateFormBit) && source.jp1998) {
    address += static_cast<long>(lengthWord & fmt::kLengthMask);
    if (source.read(address, word, 2) != 0) {
      setReadError(state, mode, 0);
      return -1;
    }
    lengthWord = fmt::readBigEndian16(word);
  }
  const long bodyLength = static_cast<long>(lengthWord & fmt::kLengthMask) - 2;
  if (bodyLength <= 0 || bodyLength > static_cast<long>(fmt::kMaxBodyLength)) {
    setReadError(state, mode, bodyLength);
    return -1;
  }
  // Room for the 905 merge, which may lengthen the data area by 2 bytes.
  if (state.raw.size() < static_cast<std::size_t>(bodyLength) + 8) state.raw.resize(bodyLength + 8);
  if (source.read(address + 2, state.raw.data(), static_cast<std::size_t>(bodyLength)) != 0) {
    setReadError(state, mode, bodyLength);
    return -1;
  }
  return bodyLength;
}

int buildRecord(RecordState& state, const RecordSource& source, long address, Mode mode, LineSink& sink) {
  const long bodyLength = readBody(state, source, address, mode);
  if (bodyLength < 0) return -1;
  unsigned char* body = state.raw.data();

  // Entry count and the end of the area the directory and contents may use.
  std::size_t bodyEnd = static_cast<std::size_t>(bodyLength);
  unsigned count;
  if (source.layout == fmt::Layout::A) {
    count = body[0];
  } else {
    if (bodyEnd < fmt::kDirectoryStart + fmt::kCountTrailerSize) {
      setReadError(state, mode, bodyLength);
      return -1;
    }
    count = fmt::readBigEndian16(body + bodyEnd - fmt::kCountTrailerSize);
    bodyEnd -= fmt::kCountTrailerSize;
  }

  // A directory or contents reaching past the body mean a corrupted record.
  std::size_t dataStart = fmt::kDirectoryStart + std::size_t{count} * fmt::kDirectoryEntrySize;
  if (dataStart > bodyEnd) {
    setReadError(state, mode, bodyLength);
    return -1;
  }
  std::size_t contentTotal = 0;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* entry = body + fmt::kDirectoryStart + i * fmt::kDirectoryEntrySize;
    if (fmt::decodeTag(entry[0], entry[1]) < 0) {
      setReadError(state, mode, bodyLength);
      return -1;
    }
    contentTotal += fmt::readBigEndian16(entry + 2);
  }
  if (contentTotal > bodyEnd - dataStart) {
    setReadError(state, mode, bodyLength);
    return -1;
  }

  // The record number trailer is stored plain; take it before the contents are restored.
  long trailerNumber = 0;
  if (bodyEnd >= fmt::kDirectoryStart + fmt::kRecordNumberSize)
    trailerNumber = fmt::decodeRecordNumber(body + bodyEnd - fmt::kRecordNumberSize);

  // Restored before the fix-up so that the 905 merge works on real text.
  if (state.inverted)
    for (std::size_t i = dataStart; i < bodyEnd; ++i) body[i] = static_cast<unsigned char>(~body[i]);

  if (source.zarpone) {
    const unsigned merged = REC_fixDirectory(state.raw, state.scratch, count);
    body = state.raw.data();
    if (merged != count) {
      count = merged;
      dataStart = fmt::kDirectoryStart + std::size_t{count} * fmt::kDirectoryEntrySize;
    }
  }

  const unsigned char* directory = body + fmt::kDirectoryStart;
  const int generation = REC_detectGeneration(directory, count);
  const bool generation2006 = generation == 2006;
  state.publisherList.clear();
  long pendingNumber = 0;
  bool missing102 = true;

  if (generation2006 && count > 0 && fmt::decodeTag(directory[0], directory[1]) != 1) {
    pendingNumber = trailerNumber;
    sink.put(1, numberedLine("001%.8ld", pendingNumber).c_str());
  }

  std::string rewritten, line;
  std::size_t offset = dataStart;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* entry = directory + i * fmt::kDirectoryEntrySize;
    const int tag = fmt::decodeTag(entry[0], entry[1]);
    const std::size_t storedLength = fmt::readBigEndian16(entry + 2);
    const char* content = reinterpret_cast<const char*>(body + offset);
    std::size_t length = storedLength;
    offset += storedLength;

    if (generation2006) {
      if (tag == 1) {
        pendingNumber = recordNumberFromContent(reinterpret_cast<const unsigned char*>(content), length);
      } else if (tag == 20) {
        pendingNumber = 0;
      } else if (tag == 102) {
        missing102 = false;
      } else if (REC_rewriteField(state, tag, content, length, source.formatDigit, rewritten) > 0) {
        content = rewritten.data();
        length = rewritten.size();
      }
      if (pendingNumber > 0 && tag > 20) {
        sink.put(20, numberedLine("020$AJP$B%.8ld", pendingNumber).c_str());
        pendingNumber = 0;
      }
      if (missing102 && tag > 102) {
        sink.put(102, "102$AJP");
        missing102 = false;
      }
    }

    if (tag == 980 && mode == Mode::Text) continue;

    // Contents are copied up to an embedded NUL, which would end the text anyway.
    const std::size_t shown = static_cast<std::size_t>(
        std::find(content, content + length, '\0') - content);
    line.clear();
    if (state.externalLevel != 0 && tag >= 251 && source.external) {
      source.external(tag, content, shown, state.externalLevel, line);
    } else {
      char tagText[8];
      std::snprintf(tagText, sizeof tagText, "%03d", tag);
      line.append(tagText).append(content, shown);
    }
    sink.put(tag, line);
  }
  // Lines mode: each line already ends with a NUL; the empty string after the last one is the
  // terminator that TextBuffer keeps behind the text.
  return 0;
}

}  // namespace

int REC_build(RecordState& state, const RecordSource& source, long address, TextBuffer& out, bool crlf) {
  if (out.capacity() >= 2) out.data()[1] = 0;
  LineSink sink(Mode::Text, out, crlf, nullptr);
  return buildRecord(state, source, address, Mode::Text, sink);
}

int REC_buildLines(RecordState& state, const RecordSource& source, long address, TextBuffer& out,
                   LineTableRow* table) {
  if (out.capacity() >= 2) out.data()[1] = 0;
  LineSink sink(Mode::Lines, out, false, table);
  return buildRecord(state, source, address, Mode::Lines, sink);
}

}  // namespace talvo
