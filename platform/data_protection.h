// Per-user protection of secrets stored in configuration files (the web password).
#pragma once
#include <string>

namespace platform {

// Stored protected values begin with this marker; anything else is a plain value.
constexpr const char* kProtectedMarker = "PROT1:";

// Encrypts plain for the current user and returns marker + text-safe encoding, or "" when
// protection is not available. Windows: CryptProtectData for the current user. POSIX: an
// authenticated cipher (libsodium secretbox) with a per-user key file readable only by its
// owner ($TALVO_KEY_DIR, else $XDG_CONFIG_HOME/talvo, else ~/.config/talvo; "secret.key").
std::string protectSecret(const std::string& plain);

// Recovers the secret from a stored value. A value without the marker is a plain value and
// is returned unchanged. Returns false when a protected value cannot be opened (another
// user's, damaged, or the key is missing); plain is then empty.
bool unprotectSecret(const std::string& stored, std::string& plain);

}  // namespace platform
