// Decoding stored records into tagged record text (whole text or separate lines for lists).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/engine_host.h"
#include "records/record_format.h"
#include "records/record_state.h"

namespace talvo {

// Reads exactly length bytes at position of a record file into destination.
// Returns 0, or -1 when the bytes cannot all be read.
using RecordFileReader = std::function<int(long position, unsigned char* destination, std::size_t length)>;

// Appends the external-character form of one field line (three-digit tag and converted
// content, no line end) to out.
using ExternalFieldWriter =
    std::function<void(int tag, const char* content, std::size_t length, int level, std::string& out)>;

// What the builder needs to know about the record file it reads.
struct RecordSource {
  RecordFileReader read;
  record_format::Layout layout = record_format::Layout::A;
  bool zarpone = false;       // directory needs sorting and 905 merging
  char formatDigit = '0';     // header byte 257; steers the generation-2006 rewrites
  bool jp1998 = false;        // take the alternate form when the length word says one follows
  ExternalFieldWriter external;  // used when state.externalLevel is not 0
};

// A caller-owned character buffer that the builders fill line by line. A line that does not
// fit is dropped together with every line after it, so the text is always cut at a line end
// and stays NUL-terminated.
class TextBuffer {
 public:
  TextBuffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {
    if (capacity_ > 0) data_[0] = 0;
  }
  char* data() const { return data_; }
  std::size_t size() const { return length_; }
  std::size_t capacity() const { return capacity_; }
  bool truncated() const { return truncated_; }
  // Appends text and a NUL after it; reserve counts bytes that must stay free behind the
  // terminator (the list variant's closing empty string). Returns the start of the text in
  // the buffer, or null when it did not fit.
  char* append(const std::string& text, std::size_t reserve = 0);
  // Appends an extra NUL (a string boundary); false when it does not fit.
  bool appendTerminator();

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool truncated_ = false;
};

// One row of the line table of the list variant: a wanted tag (-1 ends the table) and, on
// return, the first line of that tag in the output (null when none).
struct LineTableRow {
  int tag;
  const char* line;
};

// The three-digit tag at the start of a tagged text line; -1 for a null line or when the
// first three bytes are not all digits.
int REC_lineTag(const char* line);

// Decodes the record at address into tagged record text: one line per field, tag as three
// digits, content, "\r\n" (crlf) or "\n"; fields of tag 980 left out. Returns 0, or -1 with
// state.lastError set. Lines already written stay in out on failure.
int REC_build(RecordState& state, const RecordSource& source, long address, TextBuffer& out, bool crlf);

// The list variant: every line ends with "\n" and a NUL, an empty string ends the record,
// tag 980 is kept, the alternate form is never taken, and the rows of table (ascending tags,
// ended by tag -1; null for none) receive the first line of their tag. A table asking for
// 280 also matches 281 as 280 and 581 as 580.
int REC_buildLines(RecordState& state, const RecordSource& source, long address, TextBuffer& out,
                   LineTableRow* table);

// Rewrites one field content of a generation-2006 record into out. Returns the length of
// out, or 0 when the stored content stays as it is. Updates state.publisherList (tag 270).
std::size_t REC_rewriteField(RecordState& state, int tag, const char* content, std::size_t length,
                             char formatDigit, std::string& out);

// Sorts the directory of a record of a ZARPONE database and merges runs of 905 entries.
// body holds the count byte, the directory from body[1] and the data area after it; it is
// rewritten in place and may grow (by 2 bytes per merged member). Returns the new count;
// records with more than 100 entries are left as they are.
unsigned REC_fixDirectory(std::vector<unsigned char>& body, std::vector<unsigned char>& scratch, unsigned count);

// 2006 when the directory holds a 005 entry, else 2002 when it holds an 801 entry, else 1981.
int REC_detectGeneration(const unsigned char* directory, unsigned count);

// Relabels ISBN-13 values of the 010 line of a tagged record text in place: $A values
// beginning with 978 or 979 get the code letter and the subfields are reordered
// ($A, then letter, then $Z). When the reordering would change the line's length, the line
// stays as it is, a "TAG変換エラー" box is shown through notifier and false is returned.
bool applyIsbn13(char* text, char letter, Notifier& notifier);

}  // namespace talvo
