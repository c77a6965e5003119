// tlwebd: the web search service (--config FILE) and its users file tool (--add-user).
#include <signal.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "login_token.h"
#include "service.h"
#include "users.h"
#include "web_request.h"
#include "web_server.h"
#include "webd_config.h"

namespace {

// Starts libsodium, then runs one of three jobs chosen by the first argument: the service, adding
// a user or making a signing key. Exit status 2 stands for wrong arguments and 1 for other
// failures. The service loads its configuration, key and users before it blocks signals and makes
// a work folder, then runs the server on the main thread while a second thread waits for a stop
// signal.
constexpr const char* kUsage =
    "usage: tlwebd --config FILE\n"
    "       tlwebd --add-user USERS-FILE NUMBER MASK [ROLE...]   (password from standard input)\n"
    "       tlwebd --new-key KEY-FILE                             (a new login signing key)\n"
    "See tools/webd/README.md.\n";

// One line from standard input; on a terminal with a prompt and without echo.
bool readPassword(const char* prompt, std::string& password) {
  // Piped input gets neither prompt nor terminal changes, so scripts can feed the password.
  const bool terminal = ::isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (terminal) {
    std::cerr << prompt << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    // Only the echo flag is cleared in a copy; the untouched settings are put back after the read,
    // whether it succeeded or not.
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const bool read = static_cast<bool>(std::getline(std::cin, password));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  // getline drops the line feed only, so input with CR LF line ends would otherwise leave a
  // carriage return in the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return read;
}

int addUser(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    std::cerr << kUsage;
    return 2;
  }
  webd::User user;
  if (!webd::parseNumber(args[1], user.number) || user.number < 1 || user.number > 99999999) {
    std::cerr << "tlwebd: the user number is 1-99999999\n";
    return 2;
  }
  // Each bit grants the databases with that maskBit: 5 is binary 101 and grants bits 0 and 2. A
  // mask of 0 is refused here because Service::login turns such a user away.
  if (!webd::parseNumber(args[2], user.mask) || user.mask == 0) {
    std::cerr << "tlwebd: the mask is a decimal number above 0 (bit 0 DVD, bit 1 current edition, bit 2 PELKO, ...)\n";
    return 2;
  }
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (!webd::knownRole(args[i])) {
      std::cerr << "tlwebd: unknown role '" << args[i] << "' (known: full)\n";
      return 2;
    }
    user.roles.push_back(args[i]);
  }
  std::string password, again;
  if (!readPassword("Password: ", password) || password.empty()) {
    std::cerr << "tlwebd: no password given\n";
    return 1;
  }
  // The repeat is asked for on a terminal only; piped input supplies a single line.
  if (::isatty(STDIN_FILENO) && (!readPassword("Again: ", again) || again != password)) {
    std::cerr << "tlwebd: the passwords differ\n";
    return 1;
  }
  if (password.find_first_of("\t\n") != std::string::npos) {
    std::cerr << "tlwebd: a password holds no tab or line end\n";
    return 1;
  }
  user.hash = webd::hashPassword(password);
  sodium_memzero(password.data(), password.size());
  if (user.hash.empty()) {
    std::cerr << "tlwebd: the password could not be hashed (out of memory)\n";
    return 1;
  }
  webd::Users users;
  std::string reason;
  // A missing file means starting with no users, but one that exists and fails to load must stop
  // here, or save would replace it with this user alone.
  if (std::filesystem::exists(args[0]) && !users.load(args[0], reason)) {
    std::cerr << "tlwebd: " << reason << "\n";
    return 1;
  }
  users.put(user);
  if (!users.save(args[0], reason)) {
    std::cerr << "tlwebd: " << reason << "\n";
    return 1;
  }
  std::cerr << "tlwebd: user " << user.number << " written to " << args[0] << "\n";
  return 0;
}

// Writes 32 random bytes as 64 hexadecimal digits to a new file only its owner may read.
int newKey(const std::string& path) {
  // O_EXCL makes the open fail when the path exists, and mode 0600 meets the permission test in
  // readLoginKey.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    std::cerr << "tlwebd: cannot create " << path << ": " << std::strerror(errno) << " (an existing key is never replaced)\n";
    return 1;
  }
  unsigned char key[webd::kLoginKeySize];
  randombytes_buf(key, sizeof key);
  // Room for 64 digits, the closing zero and one spare. The line feed takes the zero's place at
  // index 64, so 65 bytes are written and the text is no longer terminated.
  char hex[2 * webd::kLoginKeySize + 2];
  sodium_bin2hex(hex, sizeof hex, key, sizeof key);
  sodium_memzero(key, sizeof key);
  std::size_t length = std::strlen(hex);
  hex[length++] = '\n';
  const bool written = ::write(fd, hex, length) == static_cast<ssize_t>(length);
  sodium_memzero(hex, sizeof hex);
  // close comes first in the condition so that it runs even after a failed or short write.
  if (::close(fd) != 0 || !written) {
    std::cerr << "tlwebd: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

int serve(const std::string& configPath) {
  webd::ServerConfig config;
  std::string reason;
  if (!webd::loadConfig(configPath, config, reason)) {
    std::cerr << "tlwebd: " << reason << "\n";
    return 1;
  }
  webd::LoginKey key{};
  if (!webd::readLoginKey(config.keyFile, key, reason)) {
    std::cerr << "tlwebd: " << reason << "\n";
    return 1;
  }
  webd::Users users;
  if (!users.load(config.usersFile, reason)) {
    std::cerr << "tlwebd: " << reason << "\n";
    return 1;
  }
  // SIGTERM and SIGINT are taken by one thread (sigwait), so every other thread runs unbothered.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // A new thread inherits the signal mask of its creator, so this has to come before any thread is
  // started; one with the signals unblocked could receive SIGTERM and end the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // mkdtemp overwrites the six X characters in place, so work holds the real folder name
  // afterwards.
  std::string work = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/tlwebd-XXXXXX");
  if (::mkdtemp(work.data()) == nullptr) {
    std::cerr << "tlwebd: cannot create a work folder in " << work << "\n";
    return 1;
  }
  int status = 0;
  {
    // This block makes the server, service and catalogue go away, in that order, before the normal
    // path removes the work folder handed to the catalogue.
    webd::Catalogue catalogue;
    if (!catalogue.prepare(config, work, reason)) {
      std::cerr << "tlwebd: " << reason << "\n";
      std::filesystem::remove_all(work);
      return 1;
    }
    webd::Service service(config, catalogue, std::move(users), key);
    // The service's signer holds its own copy of the key by now.
    sodium_memzero(key.data(), key.size());
    webd::WebServer server(config, service);
    // Binding before the signal thread starts keeps the early return possible: destroying a
    // std::thread that is still joinable terminates the program.
    if (!server.bind(reason)) {
      std::cerr << "tlwebd: " << reason << "\n";
      std::filesystem::remove_all(work);
      return 1;
    }
    std::thread signals([&server, stopSignals] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      webd::logLine(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
      server.stop();
    });
    webd::logLine("listening on " + config.listen + ":" + std::to_string(server.port()) +
                  (config.certificate.empty() ? " (HTTP)" : " (HTTPS)") + ", " + std::to_string(catalogue.databases().size()) +
                  " databases, " + std::to_string(config.threads) + " workers");
    if (!server.run()) status = 1;
    // The signal thread is still waiting when the server ended by itself.
    pthread_kill(signals.native_handle(), SIGTERM);
    // The thread uses server by reference and must end before the block does. Until this join its
    // handle stays valid, even if the thread has already finished.
    signals.join();
    webd::logLine("stopped");
  }
  std::filesystem::remove_all(work);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A result of 1 means the library was already started, so only negative values are failures.
  if (sodium_init() < 0) {
    std::cerr << "tlwebd: libsodium cannot start\n";
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--config") return serve(args[1]);
  if (args.size() == 2 && args[0] == "--new-key") return newKey(args[1]);
  // The number of roles varies, so addUser checks the argument count itself.
  if (!args.empty() && args[0] == "--add-user") return addUser({args.begin() + 1, args.end()});
  std::cerr << kUsage;
  return args.size() == 1 && (args[0] == "--help" || args[0] == "-h") ? 0 : 2;
}
