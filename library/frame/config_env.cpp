// Generic reading and writing of talvodll.ini keys for callers (TL_GetEnv, TL_SetEnv).
#include <string>

#include "frame/config.h"
#include "frame/context.h"
#include "shared/csv_codec.h"
#include "platform/data_protection.h"
#include "platform/profile.h"
#include "platform/text_fold.h"
#include "shared/config_key_sizes.h"
#include "shared/cp932.h"

namespace talvo {

namespace {

std::string sectionField(const char* request) {
  std::string section = csvField(request, 0, kEnvRequestNameSize);
  return section.empty() ? std::string("Env") : section;
}

bool hasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

// Names that would add a section, a key or a comment line to the file are refused.
bool safeToWrite(const std::string& section, const std::string& key, const std::string& value) {
  if (key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  if (section.find(']') != std::string::npos) return false;
  if (key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';') return false;
  return true;
}

bool isPasswordKey(const std::string& section, const std::string& key) {
  return platform::equalsIgnoreCase(section, "uInfo") && platform::equalsIgnoreCase(key, "pass");
}

}  // namespace

int getEnvironmentValue(Context& context, char* request) {
  if (!request) return 0;
  std::string section = sectionField(request);
  std::string key = csvField(request, 1, kEnvRequestNameSize);
  std::string fallback = csvField(request, 2, kEnvRequestValueSize);
  long size = csvGetl(request, 3);
  if (size > kEnvRequestValueSize) size = kEnvRequestValueSize;
  // size is the read buffer of the profile function, terminator included.
  if (size <= 1) return 0;
  char value[kEnvRequestValueSize + 1];
  std::size_t length = platform::profileGetString(section.c_str(), key.c_str(), fallback.c_str(), value,
                                                  sizeof value, configurationPath(context).c_str());
  length = cp932::boundaryLength(std::string(value, length), static_cast<std::size_t>(size - 1));
  if (length == 0) return 0;
  value[length] = 0;
  csvPuts(request, 4, value, static_cast<int>(size), 1);
  return 1;
}

int setEnvironmentValue(Context& context, const char* request) {
  if (!request) return 0;
  std::string section = sectionField(request);
  std::string key = csvField(request, 1, kEnvRequestNameSize);
  // A value that would be cut, by the request's field size or when the key is read back, is
  // refused whole rather than stored in part.
  std::string value = csvField(request, 2, kEnvRequestValueSize + 1);
  if (value.size() >= static_cast<std::size_t>(kEnvRequestValueSize)) return 0;
  const std::size_t limit = configValueLimit(section, key);
  const bool alreadyProtected =
      value.compare(0, std::string(platform::kProtectedMarker).size(), platform::kProtectedMarker) == 0;
  if (limit != 0 && value.size() > limit && !(isPasswordKey(section, key) && alreadyProtected)) return 0;
  if (!safeToWrite(section, key, value)) return 0;
  // The web password is kept protected for the user, never in the clear.
  if (isPasswordKey(section, key) && !value.empty() && !alreadyProtected) {
    std::string plain = value;
    value = platform::protectSecret(plain);
    for (char& c : plain) c = 0;
    if (value.empty()) return 0;
  }
  if (!platform::profileWriteString(section.c_str(), key.c_str(), value.c_str(), configurationPath(context).c_str()))
    return 0;
  rereadEnvironment(context);
  return 1;
}

}  // namespace talvo
