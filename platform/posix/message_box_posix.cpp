// Message boxes on POSIX: the caption and text go to stderr, converted for the terminal.
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_sink_internal.h"

namespace platform {

namespace {
std::string toUtf8(const char* text) {
  std::string in(text);
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::vector<char> out(in.size() * 3 + 1);
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size() - 1;
  std::string result;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) result = in;
  else result.assign(out.data(), dst - out.data());
  iconv_close(cd);
  return result;
}
}  // namespace

int systemMessageBox(void*, const char* text, const char* caption, unsigned, int defaultAnswer) {
  std::fprintf(stderr, "[%s] %s\n", toUtf8(caption).c_str(), toUtf8(text).c_str());
  return defaultAnswer;
}

}  // namespace platform
