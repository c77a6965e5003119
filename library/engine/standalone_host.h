// A host for an engine used without the library frame (fuzzing, tools, engine-only tests).
#pragma once

#include <string>

#include "engine/engine_context.h"
#include "engine/engine_host.h"
#include "platform/drives.h"
#include "platform/message_box.h"

namespace talvo {

// DVD mode, no drives, no web login, no debug file; the tables are looked up in directory;
// messages are kept here and never shown (notify answers OK); the hooks do nothing.
class StandaloneEngineHost final : public EngineHost {
 public:
  std::string directory;
  std::string message;

  const std::string& libraryDirectory() const override { return directory; }
  std::string& messageText() override { return message; }
  int notify(const char* text, const char*, unsigned) override {
    message = text;
    return platform::kIdOk;
  }
  std::FILE* debugFile() const override { return nullptr; }
  const std::string& informationText() const override { return empty_; }
  const std::string& temporaryFilePath() const override { return empty_; }
  bool cdromWebMode() const override { return false; }
  bool networkMode() const override { return false; }
  bool hasNetworkFilter() const override { return false; }
  const platform::DriveMap& drives() const override { return noDrives_; }
  bool driveMayHoldDisc(int) const override { return false; }
  unsigned long grantedDatabaseMask() const override { return ~0UL; }
  bool webLoginGrantsDatabases() const override { return false; }
  void databaseSelected() override {}
  void databasesOpened() override {}
  void externalTableWanted() override {}

 private:
  std::string empty_;
  platform::DriveMap noDrives_;
};

// An engine context with its own host and default settings.
struct StandaloneEngine {
  StandaloneEngineHost host;
  Config config;
  EngineContext context{host, config};
};

}  // namespace talvo
