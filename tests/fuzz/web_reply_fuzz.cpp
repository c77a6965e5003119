// Fuzz target: replies of the web search service, as the transport receives them and as the
// web client reads them.
//
// The input's first byte chooses the size of the chunks the fake internet library hands out,
// the second the capacity of the reply buffer; the rest is the reply. Checked besides memory
// safety:
//  - a reply into a buffer stores at most capacity - 1 bytes, the reply's first bytes, and a
//    terminator; a reply into a file arrives whole; both give the status of replyStatus;
//  - the login and database list lines keep their fields within their sizes;
//  - the records found in a search reply lie inside it, one after another, each of a length
//    the reader accepts, never more than asked for.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "web/transport.h"
#include "web/web_replies.h"

namespace {

using namespace talvo;
using fuzzsupport::require;
namespace internet = platform::internet;

struct Reply {
  std::string bytes;
  std::size_t offset = 0;
  std::size_t chunk = 1;
};
Reply current;
char handle = 0;

internet::Session* openSession(const internet::SessionOptions&) { return reinterpret_cast<internet::Session*>(&handle); }
internet::Connection* connect(internet::Session*, const std::string&, int) {
  return reinterpret_cast<internet::Connection*>(&handle);
}
internet::Request* openRequest(internet::Connection*, const internet::RequestOptions&) {
  current.offset = 0;
  return reinterpret_cast<internet::Request*>(&handle);
}
bool send(internet::Request*, const std::string&, const std::string&) { return true; }
std::size_t read(internet::Request*, char* buffer, std::size_t capacity) {
  const std::size_t n = std::min({capacity, current.chunk, current.bytes.size() - current.offset});
  std::memcpy(buffer, current.bytes.data() + current.offset, n);
  current.offset += n;
  return n;
}
void closeRequest(internet::Request*) {}
void closeConnection(internet::Connection*) {}
void closeSession(internet::Session*) {}
const internet::Api kApi = {openSession, connect, openRequest, send, read, closeRequest, closeConnection, closeSession};

class Host : public WebHost {
 public:
  Host() {
    settings.read = true;
    settings.asynchronous = 0;
    settings.maxWritten = 100;
  }
  const WebSettings& webSettings() override { return settings; }
  void* statusWindow() override { return nullptr; }
  std::string windowText(void*) override { return "status"; }
  void setWindowText(void*, const std::string&) override {}
  int notify(const char*, const char*, unsigned) override { return 1; }
  int ask(const char*, const char*, unsigned) override { return 1; }
  std::string versionText() override { return "version"; }
  void setInformationText(const std::string&) override {}
  WebSettings settings;
};

void checkTransport(const std::string& reply, std::size_t chunk, std::size_t capacity) {
  current.bytes = reply;
  current.chunk = chunk;
  Host host;
  WebState state;
  state.api = &kApi;
  Transport transport(state, host);
  const int expected = replyStatus(reply.data(), reply.size());

  std::vector<char> buffer(capacity);
  const int status = transport.request(kModeBuffer, "C=X", buffer.data(), buffer.size());
  const std::size_t stored = transport.lastReplyLength();
  require(stored == std::min(reply.size(), capacity - 1));
  require(buffer[stored] == '\0');
  require(std::memcmp(buffer.data(), reply.data(), stored) == 0);
  // The status is read from the reply's first bytes even when the buffer holds fewer.
  require(stored < reply.size() || status == expected);

  std::FILE* file = std::tmpfile();
  if (file == nullptr) return;
  require(transport.request(kModeFile, "C=X", nullptr, 0, file) == expected);
  std::rewind(file);
  std::string written(reply.size() + 1, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  require(written == reply);
}

void checkLines(const std::string& reply) {
  for (const std::string& line : replyLines(reply.data(), reply.size())) {
    const LoginReply login = parseLoginReply(line);
    require(login.loginValue1.size() <= kLoginValueSize && login.loginValue2.size() <= kLoginValueSize);
    require(login.loginIdentifier.size() <= kLoginIdentifierSize);
    require(login.grantedMask != 0 || (login.loginValue1.empty() && login.loginIdentifier.empty()));
    const WebDatabaseLine database = parseDatabaseLine(line);
    require(database.identifier.size() <= kWebDatabaseIdSize && database.name.size() <= kWebDatabaseNameSize);
    require(line.find('\n') == std::string::npos);
  }
  const std::string message = replyMessage(reply.data(), reply.size());
  require(message.size() <= reply.size());
  require(matchingRecords(reply.substr(0, afterStatusLine(reply.data(), reply.size()))) >= 0);
}

void checkRecords(const std::string& reply, long wanted) {
  const long size = static_cast<long>(reply.size());
  const ReplyReader reader = [&](long position, unsigned char* destination, std::size_t length) {
    if (position < 0 || position > size || static_cast<std::size_t>(size - position) < length) return false;
    std::memcpy(destination, reply.data() + position, length);
    return true;
  };
  const long first = static_cast<long>(afterStatusLine(reply.data(), reply.size()));
  const std::vector<WebRecordSpot> spots = scanSearchRecords(reader, size, first, wanted);
  require(static_cast<long>(spots.size()) <= wanted);
  long expected = first;
  for (const WebRecordSpot& spot : spots) {
    require(spot.position == expected);
    const auto* bytes = reinterpret_cast<const unsigned char*>(reply.data()) + spot.position;
    const long length = (static_cast<long>(bytes[0]) << 8) | bytes[1];
    require(length - 2 >= 1 && length - 2 <= kWebRecordBodyMax && spot.position + length <= size);
    require(spot.recordNumber == rawRecordNumber(bytes, static_cast<std::size_t>(length)));
    require(spot.recordNumber >= 0 && spot.recordNumber <= 99999999);
    expected += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = data[0] == 0 ? kReplyChunkSize : data[0];
  const std::size_t capacity = 1 + static_cast<std::size_t>(data[1]) * 16;
  const std::string reply(reinterpret_cast<const char*>(data + 2), size - 2);
  checkTransport(reply, chunk, capacity);
  checkLines(reply);
  checkRecords(reply, data[1] % 8 == 0 ? 1000 : data[1] % 8);
  return 0;
}
