// Message boxes on POSIX: the caption and text go to stderr, converted for the terminal.
#include <cstdio>
#include <string>

#include "platform/message_sink_internal.h"
#include "platform/text_encoding.h"

namespace platform {

int systemMessageBox(void*, const char* text, const char* caption, unsigned, int defaultAnswer) {
  const std::string shownCaption = convertTextForDisplay(caption, TextEncoding::Cp932, TextEncoding::Utf8);
  const std::string shownText = convertTextForDisplay(text, TextEncoding::Cp932, TextEncoding::Utf8);
  std::fprintf(stderr, "[%s] %s\n", shownCaption.c_str(), shownText.c_str());
  return defaultAnswer;
}

}  // namespace platform
