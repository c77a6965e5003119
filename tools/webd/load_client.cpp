// tlwebd_load: many concurrent clients against a running tlwebd on loopback, for the load test
// (correct answers under load, hostile clients) and the benchmark (rate and latency).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "web_request.h"

namespace {

using webd::formEncode;

using Clock = std::chrono::steady_clock;

struct Options {
  std::string command;
  int port = 8080;
  long user = 0;
  std::string password;
  std::string agentFile;
  int clients = 1000;
  double seconds = 5;
  std::string database = "DVD";
  std::string request = "0,\"河童\"";  // code page 932 (this file's literals are compiled to it)
  std::string wideRequest = "0,,,,,,,,,,,,\"1000 2999\"";  // 1,000 records in the reply
  bool loginOnce = false;  // bench: each client logs in once, then searches and fetches
};

struct Response {
  bool ok = false;  // a whole HTTP response arrived
  int status = 0;
  std::string body;
};

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the server closes; parses status and body (Content-Length or close-delimited).
Response readResponse(int fd) {
  Response response;
  std::string data;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  const auto headerEnd = data.find("\r\n\r\n");
  if (data.rfind("HTTP/1.", 0) != 0 || headerEnd == std::string::npos) return response;
  response.status = std::atoi(data.c_str() + 9);
  std::string headers = data.substr(0, headerEnd);
  std::transform(headers.begin(), headers.end(), headers.begin(), [](unsigned char c) { return std::tolower(c); });
  response.body = data.substr(headerEnd + 4);
  const auto length = headers.find("content-length:");
  if (length != std::string::npos) {
    const std::size_t expected = std::strtoul(headers.c_str() + length + 15, nullptr, 10);
    if (response.body.size() != expected) return response;
  }
  response.ok = true;
  return response;
}


std::string httpRequest(const std::string& body, const std::string& agent) {
  return "POST /cgi-bin/talvo2.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + agent +
         "\r\nAccept: */*\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

Response post(int port, const std::string& body, const std::string& agent = "TALVO Ver.1.17a load") {
  const int fd = connectTo(port);
  if (fd < 0) return {};
  Response response;
  if (sendAll(fd, httpRequest(body, agent))) response = readResponse(fd);
  ::close(fd);
  return response;
}

// Logs in; the agent text that carries the login, or "".
std::string login(const Options& options) {
  const Response reply = post(options.port, "UCHK=" + std::to_string(options.user) + "," + options.password);
  if (!reply.ok || reply.body.rfind(":1\n", 0) != 0) return "";
  const std::string line = reply.body.substr(3);
  const auto comma = line.rfind(',');
  std::string identifier = line.substr(comma + 1);
  while (!identifier.empty() && (identifier.back() == '\n' || identifier.back() == '\r')) identifier.pop_back();
  char agent[96];
  std::snprintf(agent, sizeof agent, "TALVO Ver.1.17a load U:%08ld,%s", options.user, identifier.c_str());
  return agent;
}

std::string searchBody(const Options& options, const std::string& request, const std::string& paging = "") {
  return paging + "C=" + options.database + "&DF=2009&DS=" + formEncode(request);
}

// The record number (trailer) of the first record of a search reply; -1 without one.
long firstRecordNumber(const std::string& body) {
  const auto end = body.find('\n');
  if (end == std::string::npos || end + 3 > body.size()) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(body.data() + end + 1);
  const std::size_t length = (static_cast<std::size_t>(p[0]) << 8) | p[1];
  if (length < 9 || end + 1 + length > body.size()) return -1;
  long number = 0;
  for (std::size_t i = length - 6; i < length - 2; ++i) number = number * 100 + (p[i] >> 4) * 10 + (p[i] & 0x0F);
  return number;
}

long residentKilobytes(const std::string& pidText) {
  std::ifstream status("/proc/" + pidText + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Lets the clients go only when all of them have connected.
class StartLine {
 public:
  explicit StartLine(int count) : waiting_(count) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ <= 0) all_.notify_all();
    all_.wait(lock, [this] { return waiting_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  int waiting_;
};

struct Failures {
  std::mutex mutex;
  std::map<std::string, int> counts;
  void add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    ++counts[what];
  }
  int total() {
    std::lock_guard<std::mutex> lock(mutex);
    int sum = 0;
    for (const auto& entry : counts) sum += entry.second;
    return sum;
  }
  void print() {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [what, count] : counts) std::cout << "  FAILED " << count << "x: " << what << "\n";
  }
};

// clients connections opened at once (after every client thread is ready), each sending one
// request; each reply must equal expected.
void concurrentRound(const Options& options, const std::string& body, const std::string& agent,
                     const std::string& expected, Failures& failures) {
  StartLine start(options.clients);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(options.clients));
  for (int i = 0; i < options.clients; ++i) {
    threads.emplace_back([&] {
      // All clients connect at once and send at once: a connection left silent would be cut
      // by the server's read time-out (that is the defence against slow clients).
      start.arriveAndWait();
      const int fd = connectTo(options.port);
      if (fd < 0) return failures.add("connect");
      Response response;
      if (sendAll(fd, httpRequest(body, agent))) response = readResponse(fd);
      ::close(fd);
      if (!response.ok) return failures.add("no whole response under load");
      if (response.status != 200 || response.body != expected) failures.add("wrong answer under load");
    });
  }
  for (auto& thread : threads) thread.join();
}

// Clients that misbehave while the round runs: garbage, oversized bodies, a slow sender, one
// that drops the connection in the middle of a large reply.
void hostileClients(const Options& options, const std::string& agent, Failures& failures, std::atomic<bool>& done) {
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // garbage and malformed requests
    const char* garbage[] = {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", "GET / HTTP/1.1\r\n\r\n",
                             "POST /cgi-bin/talvo2.cgi HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
                             "POST /cgi-bin/talvo2.cgi HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                             "BREW /pot HTTP/9.9\r\n\r\n"};
    while (!done) {
      for (const char* text : garbage) {
        const int fd = connectTo(options.port);
        if (fd < 0) return failures.add("connect (garbage)");
        sendAll(fd, text);
        ::shutdown(fd, SHUT_WR);
        const Response response = readResponse(fd);
        ::close(fd);
        if (response.ok && response.status == 200) failures.add("garbage answered 200");
      }
      const Response malformed = post(options.port, "C=DVD&DS=%zz", agent);
      if (!malformed.ok || malformed.body != ":0\n") failures.add("malformed body not refused");
    }
  });
  threads.emplace_back([&] {  // oversized bodies
    const std::string big(1 << 20, 'a');
    while (!done) {
      const Response response = post(options.port, "C=DVD&DS=" + big, agent);
      if (response.ok && response.status != 413) failures.add("oversized body not refused");
    }
  });
  threads.emplace_back([&] {  // a slow sender: the server must give up on it
    while (!done) {
      const int fd = connectTo(options.port);
      if (fd < 0) return failures.add("connect (slow)");
      sendAll(fd, "POST /cgi-bin/talvo2.cgi HTTP/1.1\r\nHost: x\r\n");
      pollfd wait{fd, POLLIN, 0};
      // Closed (or answered) by the server after its read time-out; 60 s is only a safety net.
      if (::poll(&wait, 1, 60000) != 1) failures.add("slow client never cut off");
      ::close(fd);
    }
  });
  threads.emplace_back([&] {  // drops the connection after the first bytes of a large reply
    while (!done) {
      const int fd = connectTo(options.port);
      if (fd < 0) return failures.add("connect (drop)");
      sendAll(fd, httpRequest(searchBody(options, options.wideRequest), agent));
      char buffer[64];
      ::recv(fd, buffer, sizeof buffer, 0);
      linger hard{1, 0};  // reset, not an orderly close
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      ::close(fd);
    }
  });
  for (auto& thread : threads) thread.join();
}

int runTest(const Options& options, const std::string& serverPid) {
  Failures failures;
  const std::string agent = login(options);
  if (agent.empty()) {
    std::cout << "load: login refused\n";
    return 1;
  }
  if (!options.agentFile.empty()) std::ofstream(options.agentFile) << agent;
  const std::string body = searchBody(options, options.request);
  const Response reference = post(options.port, body, agent);
  const long number = firstRecordNumber(reference.body);
  if (!reference.ok || reference.body.rfind(":", 0) != 0 || number < 0) {
    std::cout << "load: reference search failed\n";
    return 1;
  }
  const Response record = post(options.port, "C=" + options.database + "&D=" + std::to_string(number), agent);
  std::cout << "load: reference search " << reference.body.substr(0, reference.body.find('\n')) << ", "
            << reference.body.size() << " bytes; record " << number << " " << record.body.size() << " bytes\n";

  std::vector<long> resident;
  for (int round = 1; round <= 4; ++round) {
    std::atomic<bool> done{false};
    std::thread hostile([&] { hostileClients(options, agent, failures, done); });
    const auto started = Clock::now();
    concurrentRound(options, body, agent, reference.body, failures);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    done = true;
    hostile.join();
    resident.push_back(residentKilobytes(serverPid));
    std::cout << "load: round " << round << ": " << options.clients << " concurrent clients in " << seconds
              << " s; server resident " << resident.back() / 1024 << " MB\n";
  }
  // Every answer afterwards is still right.
  for (int i = 0; i < 20; ++i) {
    if (post(options.port, body, agent).body != reference.body) failures.add("wrong search answer after the load");
    if (post(options.port, "C=" + options.database + "&D=" + std::to_string(number), agent).body != record.body)
      failures.add("wrong record answer after the load");
  }
  // Wrong passwords: refused, and the address is blocked after a few; timing of wrong password
  // against unknown user.
  double wrongTime = 0, unknownTime = 0;
  int refused = 0, blocked = 0;
  for (int i = 0; i < 10; ++i) {
    const bool unknown = i % 2 == 1;
    const auto started = Clock::now();
    const Response reply = post(options.port, "UCHK=" + std::to_string(unknown ? 99999998 : options.user) + ",wrong-" +
                                                  std::to_string(i));
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    if (reply.body.rfind(":MSG\n", 0) != 0) failures.add("wrong password not refused with :MSG");
    if (reply.body.find("\x83\x8d\x83\x4f\x83\x43\x83\x93\x82\xcc\x8e\xb8\x94\x73") != std::string::npos) {
      ++blocked;  // "ログインの失敗" in code page 932
    } else {
      ++refused;
      (unknown ? unknownTime : wrongTime) += elapsed;
    }
  }
  if (blocked == 0) failures.add("repeated wrong passwords never blocked");
  std::cout << "load: wrong passwords: " << refused << " refused, then " << blocked << " blocked; mean time wrong password "
            << 1000 * wrongTime / std::max(1, (refused + 1) / 2) << " ms, unknown user "
            << 1000 * unknownTime / std::max(1, refused / 2) << " ms\n";
  // Growth after the first rounds (caches, pools and the sanitizer's quarantine filled) would be
  // a leak per request.
  if (resident.size() == 4 && resident[3] > resident[1] + 65536) failures.add("resident memory grew by over 64 MB");
  failures.print();
  std::cout << "load: " << (failures.total() == 0 ? "all answers correct" : "FAILED") << "\n";
  return failures.total() == 0 ? 0 : 1;
}

// The agent text saved by a test run is still accepted (a restarted replica with the same key).
int runCheck(const Options& options) {
  std::ifstream in(options.agentFile);
  std::string agent;
  std::getline(in, agent);
  const Response reply = post(options.port, searchBody(options, options.request), agent);
  const bool accepted = reply.ok && reply.body.rfind(":", 0) == 0 && reply.body.rfind(":0", 0) != 0;
  std::cout << "load: the earlier login is " << (accepted ? "accepted" : "REFUSED") << " by the new process\n";
  return accepted ? 0 : 1;
}

// Login, search and record fetch in a loop by each client for a while: rate and latencies.
int runBench(const Options& options) {
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<long> errors{0};
  const auto until = Clock::now() + std::chrono::duration<double>(options.seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < options.clients; ++i) {
    threads.emplace_back([&] {
      std::vector<double> mine;
      const std::string session = options.loginOnce ? login(options) : "";
      while (Clock::now() < until) {
        const auto started = Clock::now();
        const std::string agent = options.loginOnce ? session : login(options);
        const Response found = agent.empty() ? Response{} : post(options.port, searchBody(options, options.request, "M=100&"), agent);
        const long number = firstRecordNumber(found.body);
        const Response record =
            number < 0 ? Response{} : post(options.port, "C=" + options.database + "&D=" + std::to_string(number), agent);
        if (!record.ok || record.body.rfind(":1\n", 0) != 0) {
          ++errors;
          continue;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      }
      std::lock_guard<std::mutex> lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  for (auto& thread : threads) thread.join();
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))]; };
  const int requests = options.loginOnce ? 2 : 3;
  std::printf("clients %4d: %8.1f %s/s (%.1f HTTP requests/s), p50 %7.1f ms, p99 %7.1f ms, errors %ld\n",
              options.clients, static_cast<double>(latencies.size()) / options.seconds,
              options.loginOnce ? "search+fetch" : "login+search+fetch",
              static_cast<double>(requests) * static_cast<double>(latencies.size()) / options.seconds, at(0.5), at(0.99),
              errors.load());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string serverPid, passwordFile;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "usage: tlwebd_load test|check|bench --port P --user N --password-file F [--agent-file F]\n"
                 "       [--clients N] [--seconds S] [--server-pid PID] [--database ID] [--login each|once]\n";
    return 2;
  }
  options.command = args[0];
  for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--port") options.port = std::atoi(value.c_str());
    else if (key == "--user") options.user = std::atol(value.c_str());
    else if (key == "--password-file") passwordFile = value;
    else if (key == "--agent-file") options.agentFile = value;
    else if (key == "--clients") options.clients = std::atoi(value.c_str());
    else if (key == "--seconds") options.seconds = std::atof(value.c_str());
    else if (key == "--server-pid") serverPid = value;
    else if (key == "--database") options.database = value;
    else if (key == "--login") options.loginOnce = value == "once";
    else {
      std::cerr << "tlwebd_load: unknown option " << key << "\n";
      return 2;
    }
  }
  if (!passwordFile.empty()) {
    std::ifstream in(passwordFile);
    std::getline(in, options.password);
  }
  if (options.command == "test") return runTest(options, serverPid);
  if (options.command == "check") return runCheck(options);
  if (options.command == "bench") return runBench(options);
  std::cerr << "tlwebd_load: unknown command " << options.command << "\n";
  return 2;
}
