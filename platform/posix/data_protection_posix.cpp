// Per-user protection of secrets on POSIX: libsodium secretbox with a key file only the
// owner can read.
#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/protected_value.h"

namespace platform {

namespace {

// Seals a secret with a per-user key and opens it again. protectSecret gets the key through
// userKey, creating it if needed, and puts nonce, MAC and ciphertext into one buffer that is then
// encoded as text. unprotectSecret takes the same layout apart with the existing key. Both wipe
// their stack copy of the key after the cipher call.
std::string keyDirectory() {
  // A variable that is set but empty counts as unset, so the search goes on to the next one.
  if (const char* dir = std::getenv("TALVO_KEY_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/talvo";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/talvo";
  return "";
}

bool makeDirectories(const std::string& path) {
  // Creates each parent before its child: "/a/b" gives "/a" at pos 2 and "/a/b" at pos 4. Starting
  // at 1 skips the root slash.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool readKey(const std::string& file, unsigned char key[crypto_secretbox_KEYBYTES]) {
  int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  // A key others can read protects nothing: refuse it.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            (st.st_mode & 077) == 0 &&
            read(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
  close(fd);
  return ok;
}

// Loads the user's key, creating it on first use when create is set.
bool userKey(unsigned char key[crypto_secretbox_KEYBYTES], bool create) {
  if (sodium_init() < 0) return false;
  std::string dir = keyDirectory();
  if (dir.empty()) return false;
  std::string file = dir + "/secret.key";
  if (readKey(file, key)) return true;
  if (!create || !makeDirectories(dir)) return false;
  // O_EXCL keeps an existing key file from being overwritten, which would make everything sealed
  // with it unreadable.
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) return readKey(file, key);  // another process made it first
  crypto_secretbox_keygen(key);
  bool ok = write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
  ok = (close(fd) == 0) && ok;
  // A partly written key must not stay: readKey would reject it and O_EXCL would block its
  // replacement.
  if (!ok) unlink(file.c_str());
  return ok;
}

}  // namespace

std::string protectSecret(const std::string& plain) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!userKey(key, true)) return "";
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(box.data());
  // The nonce must differ for each message under one key; it is stored in front because opening
  // needs it again.
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), out, key);
  sodium_memzero(key, sizeof key);
  return encodeProtectedValue(box);
}

bool unprotectSecret(const std::string& stored, std::string& plain) {
  plain.clear();
  std::string box;
  bool decoded;
  if (!decodeProtectedValue(stored, box, decoded)) {
    plain = stored;
    return true;
  }
  // Checked before the subtraction below, which would wrap for a short box. Exactly 40 bytes (24
  // nonce, 16 MAC) is a sealed empty secret.
  if (!decoded || box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
  unsigned char key[crypto_secretbox_KEYBYTES];
  // No key is created here, since a new one could not open an old box.
  if (!userKey(key, false)) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(box.data());
  std::string result(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(result.data()),
                                       in + crypto_secretbox_NONCEBYTES, box.size() - crypto_secretbox_NONCEBYTES,
                                       in, key) == 0;
  sodium_memzero(key, sizeof key);
  if (ok) plain = result;
  return ok;
}

}  // namespace platform
