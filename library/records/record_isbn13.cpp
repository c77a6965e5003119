// ISBN-13 relabelling of the 010 line of a finished tagged record text.
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "records/record_build.h"

namespace talvo {

namespace {

// Appends every subfield of content with the given code, in order.
void appendSubfields(const std::string& content, char code, std::string& out) {
  // Bytes ahead of the first '$' are not copied, which the length check in applyIsbn13 later
  // notices.
  std::size_t position = content.find('$');
  while (position != std::string::npos) {
    const std::size_t next = content.find('$', position + 1);
    if (position + 1 < content.size() && content[position + 1] == code)
      out.append(content, position, (next == std::string::npos ? content.size() : next) - position);
    position = next;
  }
}

}  // namespace

bool applyIsbn13(char* text, char letter, Notifier& notifier) {
  // Find the 010 line among the leading lines with tags below 010.
  char* line = text;
  while (*line != 0) {
    const int tag = REC_lineTag(line);
    if (tag == 10) break;
    // Relies on ascending tags: once a tag above 010 appears there is no 010 line to change, which
    // counts as success.
    if (tag > 10) return true;
    char* end = std::strchr(line, '\n');
    if (end == nullptr) return true;
    line = end + 1;
  }
  if (*line == 0) return true;

  // Content runs from behind the tag to the first byte below 0x20, so the line end or the closing
  // NUL stops it.
  char* contentStart = line + 3;
  std::size_t contentLength = 0;
  while (static_cast<unsigned char>(contentStart[contentLength]) >= 0x20) ++contentLength;
  std::string copy(contentStart, contentLength);

  bool relabelled = false;
  for (std::size_t position = copy.find('$'); position != std::string::npos;
       position = copy.find('$', position + 1)) {
    if (copy.compare(position, 2, "$A") != 0) continue;
    if (copy.compare(position + 2, 3, "978") == 0 || copy.compare(position + 2, 3, "979") == 0) {
      copy[position + 1] = letter;
      relabelled = true;
    }
  }
  if (!relabelled) return true;

  std::string reordered;
  appendSubfields(copy, 'A', reordered);
  appendSubfields(copy, letter, reordered);
  // With letter Z the previous call has already copied these subfields, and a second pass would
  // double them.
  if (letter != 'Z') appendSubfields(copy, 'Z', reordered);
  // A subfield with any other code is lost in the reordering and shows up here. With letter Z, $A
  // plus 13 digits and then $D1500 is 21 bytes, but only 15 are collected; text is still untouched
  // at this point.
  if (reordered.size() != contentLength) {
    notifier.notify("TAG変換エラー", "ISBN13", platform::kMbOk);
    return false;
  }
  // Equal length lets the new content overwrite the old without moving the line end or later
  // lines.
  std::memcpy(contentStart, reordered.data(), reordered.size());
  return true;
}

}  // namespace talvo
