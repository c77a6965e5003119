// The exported operations on one library instance, and instances a program owns itself.
//
// The exports act on the process's instance (processContext()). A program that needs several
// instances at once (a server with one per worker thread, a test) creates LibraryInstance
// objects: each is attached with its own library directory, reads its own talvodll.ini,
// holds its own databases, hits, tables and messages, and is detached when destroyed. One
// instance is used by one thread at a time; different instances may run in parallel.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "frame/context.h"

namespace talvo {

// The operations of the exports, with the same arguments, results and failure values; they
// never throw. Buffer sizes are those of talvo.h.
class Library {
 public:
  explicit Library(Context& context) : context_(context) {}

  int open(char* databaseList);         // TL_Open
  int startCd(char* databaseList);      // TL_StartCd
  int changeCd(int databaseNumber);     // TL_ChangeCd
  int close();                          // TL_Close
  int stat(char* information);          // TL_Stat
  int getEnv(char* request);            // TL_GetEnv
  int setEnv(char* request);            // TL_SetEnv
  int search(char* request);            // TL_Search
  int keyConv(char* key);               // TL_KeyConv
  int list(char* request);              // TL_List
  int data(int record, char* buffer);   // TL_Data

  Context& context() { return context_; }

 private:
  Context& context_;
};

// How a new instance differs from the process's.
struct InstanceOptions {
  void* moduleHandle = nullptr;            // Windows: module whose icon the status window shows
  std::optional<std::string> driveLayout;  // a drive map of its own (platform/drives.h); unset = the process's
  NotifyFunction notifier;                     // where its messages go; empty = message boxes
};

// A library instance of its own: attach on creation, detach on destruction.
class LibraryInstance : public Library {
 public:
  // Attaches a new instance whose library directory is directory (ending with a separator).
  // Null when the attach fails; error then holds the reason.
  static std::unique_ptr<LibraryInstance> attach(const std::string& directory, const InstanceOptions& options = {},
                                                 std::string* error = nullptr);
  ~LibraryInstance();

  LibraryInstance(const LibraryInstance&) = delete;
  LibraryInstance& operator=(const LibraryInstance&) = delete;

 private:
  explicit LibraryInstance(std::unique_ptr<Context> context);
  std::unique_ptr<Context> owned_;
};

}  // namespace talvo
