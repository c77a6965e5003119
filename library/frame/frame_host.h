// The frame's answers to what the engine and the record code ask of their library instance.
#pragma once

#include "engine/engine_host.h"

namespace talvo {

struct Context;

// Reads and writes the frame's part of one Context; lives inside that Context.
class FrameHost final : public EngineHost {
 public:
  explicit FrameHost(Context& context) : context_(context) {}

  const std::string& libraryDirectory() const override;
  std::string& messageText() override;
  int notify(const char* text, const char* caption, unsigned flags) override;
  std::FILE* debugFile() const override;
  const std::string& informationText() const override;
  const std::string& temporaryFilePath() const override;
  bool cdromWebMode() const override;
  bool networkMode() const override;
  bool hasNetworkFilter() const override;
  const platform::DriveMap& drives() const override;
  bool driveMayHoldDisc(int drive) const override;
  unsigned long grantedDatabaseMask() const override;
  bool webLoginGrantsDatabases() const override;
  void databaseSelected() override;
  void databasesOpened() override;
  void externalTableWanted() override;

 private:
  Context& context_;
};

}  // namespace talvo
