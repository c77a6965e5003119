// The request log "tlsrclog.txt": one line per web request when [iNet] DEBUG is set.
#include "web/request_log.h"

#include <cstdio>

#include "web/form_encoding.h"

namespace talvo {

namespace {
// The log has always stated its unit as clock ticks per second; the times are milliseconds.
constexpr int kLogClocksPerSecond = 1000;
}  // namespace

std::string requestLogLine(int result, const RequestTimes& times, const std::string& body) {
  char head[200];
  std::snprintf(head, sizeof head, "該当件数:%d 読込開始:%d, 読込:%d, 計:%d (CLOCKS_PER_SEC:%d) ", result,
                static_cast<int>(times.readingStarted), static_cast<int>(times.readingTime),
                static_cast<int>(times.total), kLogClocksPerSecond);
  std::string line = head;
  if (!body.empty()) line += "param[" + logForm(body) + "]";
  line += '\n';
  return line;
}

void appendRequestLog(const std::string& line) {
  std::FILE* file = std::fopen(kRequestLogFileName, "a");
  if (file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

}  // namespace talvo
