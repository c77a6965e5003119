// The request log "tlsrclog.txt": one line per web request when [iNet] DEBUG is set.
#pragma once

#include <string>

namespace talvo {

constexpr const char* kRequestLogFileName = "tlsrclog.txt";

// Times of one request in milliseconds from its start.
struct RequestTimes {
  long readingStarted = 0;  // the reply began to be read
  long readingTime = 0;     // spent reading it
  long total = 0;
};

// The log line of a request with its result, times and body (shown as logForm; no "param[]"
// part for an empty body), ending in a line feed.
std::string requestLogLine(int result, const RequestTimes& times, const std::string& body);

// Appends line to the request log in the current directory; a log that cannot be opened is
// skipped silently.
void appendRequestLog(const std::string& line);

}  // namespace talvo
