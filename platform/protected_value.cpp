// The stored form of a protected secret: marker followed by base64 of the sealed bytes.
#include "platform/protected_value.h"

#include "platform/base64.h"
#include "platform/data_protection.h"

namespace platform {

std::string encodeProtectedValue(const std::string& sealed) { return kProtectedMarker + base64Encode(sealed); }

bool decodeProtectedValue(const std::string& stored, std::string& sealed, bool& decoded) {
  const std::string marker = kProtectedMarker;
  sealed.clear();
  decoded = false;
  if (stored.compare(0, marker.size(), marker) != 0) return false;
  decoded = base64Decode(stored.substr(marker.size()), sealed);
  return true;
}

}  // namespace platform
