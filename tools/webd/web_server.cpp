// Serving the protocol over HTTP(S): routing, per-address rate, body size, time-outs, worker pool.
#include "web_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

namespace webd {

namespace {

// Connects a Service to an HTTP or HTTPS server. The constructor picks the server type, bind()
// installs the handlers and takes the port, and run() then serves until stop(); the calls must
// come in that order. An accepted connection goes through BoundedPool's queue to a worker, where
// each request meets the rate check and then the POST handler that asks the service. The error and
// exception handlers answer failures with the ":0" body. Handlers run on several workers at once
// and share the Service and the log, which logMutex guards.
constexpr int kListenBacklog = 4096;

std::mutex logMutex;

// Worker threads taking accepted connections from a queue of bounded length. When the queue is
// full the acceptor waits, so further connections wait in the kernel's backlog instead of
// taking memory here.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(std::size_t threads, std::size_t queue) : limit_(queue) {
    // The threads start in the constructor's body, when all members, including stopping_ declared
    // after workers_, are initialized. Started any earlier, a worker could read them too soon.
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  // shutdown() must have run before: destroying a thread that was not joined ends the process.
  ~BoundedPool() override = default;

  void enqueue(std::function<void()> job) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // stopping_ is part of the condition so that an acceptor waiting on a full queue is released
    // at shutdown; its job is then queued beyond the limit.
    notFull_.wait(lock, [this] { return jobs_.size() < limit_ || stopping_; });
    jobs_.push_back(std::move(job));
    notEmpty_.notify_one();
  }

  // Runs what is queued, then ends the workers.
  void shutdown() override {
    {
      // Set under the mutex so that a worker which has just found the queue empty cannot miss the
      // wake-up and sleep on, which would block the join below.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    notEmpty_.notify_all();
    notFull_.notify_all();
    for (auto& worker : workers_) worker.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        // Reached with an empty queue only when stopping, so jobs still queued at shutdown are run
        // before the workers end.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      notFull_.notify_one();
      // Runs without the lock; holding it would let only one worker serve at a time.
      job();
    }
  }

  std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable notEmpty_, notFull_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void setZeroBody(httplib::Response& response) {
  response.set_content(":0\n", "application/octet-stream");
}

}  // namespace

void logLine(const std::string& line) {
  // Taken before the time is read, so the time stamps follow the order of the lines.
  std::lock_guard<std::mutex> lock(logMutex);
  std::clog << timestamp() << " " << line << std::endl;
}

// Config and service are kept as references and must outlive the server. A certificate that cannot
// be loaded is not reported here but by bind().
WebServer::WebServer(const ServerConfig& config, Service& service) : config_(config), service_(service) {
  if (!config.certificate.empty())
    server_ = std::make_unique<httplib::SSLServer>(config.certificate.c_str(), config.privateKey.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
}

// Defined here because the header only forward-declares httplib::Server, and unique_ptr needs the
// complete type to delete it.
WebServer::~WebServer() = default;

void WebServer::setUp() {
  httplib::Server& server = *server_;
  const std::size_t threads = static_cast<std::size_t>(config_.threads), queue = static_cast<std::size_t>(config_.queue);
  // The library owns the pool it gets from this function and shuts it down when listening ends.
  server.new_task_queue = [threads, queue] { return new BoundedPool(threads, queue); };
  server.set_payload_max_length(config_.maxBody);
  server.set_read_timeout(config_.readTimeout, 0);
  server.set_write_timeout(config_.writeTimeout, 0);
  server.set_keep_alive_max_count(static_cast<std::size_t>(config_.keepAliveRequests));
  server.set_keep_alive_timeout(config_.keepAliveTimeout);
  // Runs while the library creates its socket, so it must be installed before the bind. It keeps
  // the descriptor that bind() needs to lengthen the backlog.
  server.set_socket_options([this](int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = socket;
  });
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (service_.allowRequest(request.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 429;
    setZeroBody(response);
    logLine(request.remote_addr + " refused: request rate");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Post("/cgi-bin/" + config_.cgi + ".cgi", [this](const httplib::Request& request, httplib::Response& response) {
    const auto started = std::chrono::steady_clock::now();
    const Reply reply = service_.answer(request.body, request.get_header_value("User-Agent"), request.remote_addr);
    response.status = reply.httpStatus;
    response.set_content(reply.body, "application/octet-stream");
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    logLine(request.remote_addr + " " + reply.note + " (" + std::to_string(reply.body.size()) + " bytes, " +
            std::to_string(micros / 1000) + " ms)");
  });
  server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    setZeroBody(response);
    if (response.status == 429) return;  // the request-rate refusal has logged its own line
    logLine(request.remote_addr + " HTTP " + std::to_string(response.status) + " " + request.method + " " +
            request.path.substr(0, 200));
  });
  // The exception itself is ignored: the client gets the usual ":0" body and the log only the
  // address.
  server.set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
    response.status = 500;
    setZeroBody(response);
    logLine(request.remote_addr + " internal error");
  });
}

bool WebServer::bind(std::string& reason) {
  if (!server_->is_valid()) {
    reason = "the certificate or private key cannot be used";
    return false;
  }
  // Comes before either way of binding, since the socket options take effect during the bind.
  setUp();
  if (config_.port == 0) {
    port_ = server_->bind_to_any_port(config_.listen);
    if (port_ <= 0) {
      reason = "cannot listen on " + config_.listen;
      return false;
    }
  } else {
    if (!server_->bind_to_port(config_.listen, config_.port)) {
      reason = "cannot listen on " + config_.listen + ":" + std::to_string(config_.port);
      return false;
    }
    port_ = config_.port;
  }
  // The library listens with a short backlog; many clients at once need a longer one.
  if (listenSocket_ >= 0) ::listen(listenSocket_, kListenBacklog);
  return true;
}

// Needs a successful bind() first and blocks the calling thread until stop().
bool WebServer::run() { return server_->listen_after_bind(); }

void WebServer::stop() { server_->stop(); }

}  // namespace webd
