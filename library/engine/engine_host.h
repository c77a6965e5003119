// What the disc engine and the record code ask of the library instance that holds them.
#pragma once

#include <cstdio>
#include <string>

namespace platform {
class DriveMap;
}

namespace talvo {

class WebService;

// Where the library's code tells the user something: a message box by default, or whatever
// the instance's owner installed. Deep code reports through it and never opens a box itself.
class Notifier {
 public:
  // text under caption with the platform's message box flags (platform/message_box.h);
  // returns the answer (kIdOk, ...).
  virtual int notify(const char* text, const char* caption, unsigned flags) = 0;

 protected:
  ~Notifier() = default;
};

// Implemented by the library frame, which owns the directories, the operating mode, the
// web login, the debug file and the message text. The engine calls it instead of knowing
// the frame; a test may implement it with fixed answers.
class EngineHost : public Notifier {
 public:
  // The library's directory (with trailing separator): the tables read at open live there.
  virtual const std::string& libraryDirectory() const = 0;
  // The library's last message text (a failure that was not shown to the user).
  virtual std::string& messageText() = 0;
  // The debug file opened for appending, or null.
  virtual std::FILE* debugFile() const = 0;
  // The information text TL_Stat returns.
  virtual const std::string& informationText() const = 0;
  // The library's temporary file ([Edit] Filename or talvodll.tmp).
  virtual const std::string& temporaryFilePath() const = 0;

  // Operating mode: both false = DVD mode.
  virtual bool cdromWebMode() const = 0;
  virtual bool networkMode() const = 0;
  // True when the network library's drive filter is bound.
  virtual bool hasNetworkFilter() const = 0;
  // The drives of the instance, and the filter of the disc scan: drive 0 (A) .. 25 (Z).
  virtual const platform::DriveMap& drives() const = 0;
  virtual bool driveMayHoldDisc(int drive) const = 0;
  // Databases the web login grants; ~0 without a login.
  virtual unsigned long grantedDatabaseMask() const = 0;
  // True when a web login grants at least one database.
  virtual bool webLoginGrantsDatabases() const = 0;

  // A database was selected: the keys read at every selection are read again.
  virtual void databaseSelected() = 0;
  // The databases were opened: the library's field table is loaded.
  virtual void databasesOpened() = 0;
  // A scan found the DVD database's header files or a web login: the external-character
  // table is loaded.
  virtual void externalTableWanted() = 0;

  // The instance's web client; null while it has no web access.
  virtual WebService* webService() { return nullptr; }

 protected:
  ~EngineHost() = default;
};

}  // namespace talvo
