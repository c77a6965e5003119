// The frame's answers to what the engine and the record code ask of their library instance.
#pragma once

#include "engine/engine_host.h"
#include "web/web_host.h"

namespace talvo {

struct Context;

// Reads and writes the frame's part of one Context; lives inside that Context. It answers
// the web client as well.
class FrameHost final : public EngineHost, public WebHost {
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
  WebService* webService() override;

  const WebSettings& webSettings() override;
  void* statusWindow() override;
  std::string windowText(void* window) override;
  void setWindowText(void* window, const std::string& text) override;
  int ask(const char* text, const char* caption, unsigned flags) override;
  std::string versionText() override;
  void setInformationText(const std::string& text) override;

 private:
  Context& context_;
};

}  // namespace talvo
