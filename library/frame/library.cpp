// The exported operations on one library instance, and instances a program owns itself.
#include "frame/library.h"

#include "engine/database_discovery.h"
#include "engine/database_select.h"
#include "engine/key_conv.h"
#include "engine/search_command.h"
#include "frame/config.h"
#include "frame/export_guard.h"
#include "frame/lifecycle.h"
#include "records/list_request.h"
#include "records/record_read.h"
#include "talvo.h"

namespace talvo {

// Runs the exported operations on the Context given at construction, each inside guardExport with
// the value that stands for failure. Opening and starting first load the deferred libraries, so
// the drive filter and web client are settled before databases are looked for. An owned instance
// goes through attach, which hands out an object only after processAttach succeeded; its
// destructor can therefore detach without a check.
int Library::open(char* list) {
  return guardExport(0, [&] {
    loadDeferredLibraries(context_);
    return openDatabases(context_, list, TALVO_DATABASE_LIST_MAX);
  });
}

int Library::startCd(char* list) {
  return guardExport(0, [&] {
    loadDeferredLibraries(context_);
    return startDatabases(context_, list, TALVO_DATABASE_LIST_MAX);
  });
}

int Library::changeCd(int number) { return guardExport(0, [&] { return selectDatabase(context_, number); }); }
int Library::close() { return guardExport(0, [&] { return closeDatabases(context_); }); }
int Library::stat(char* information) { return guardExport(0, [&] { return databaseStat(context_, information); }); }
int Library::getEnv(char* request) { return guardExport(0, [&] { return getEnvironmentValue(context_, request); }); }
int Library::setEnv(char* request) { return guardExport(0, [&] { return setEnvironmentValue(context_, request); }); }
// Failure is -1 here, while the other operations use 0.
int Library::search(char* request) { return guardExport(-1, [&] { return searchCommand(context_, request); }); }
int Library::keyConv(char* key) { return guardExport(0, [&] { return keyConvert(context_, key); }); }
int Library::list(char* request) { return guardExport(0, [&] { return resultList(context_, request); }); }
int Library::data(int record, char* buffer) { return guardExport(0, [&] { return recordData(context_, record, buffer); }); }

// The base takes its reference before the pointer is moved. It stays valid because the move
// changes the owner, not the Context's address.
LibraryInstance::LibraryInstance(std::unique_ptr<Context> context) : Library(*context), owned_(std::move(context)) {}

std::unique_ptr<LibraryInstance> LibraryInstance::attach(const std::string& directory, const InstanceOptions& options,
                                                         std::string* error) {
  try {
    auto context = std::make_unique<Context>();
    // Drive map and notifier are set before processAttach, so they already apply while the attach
    // runs.
    if (options.driveLayout) context->frame.drives.emplace(*options.driveLayout);
    context->frame.notifier = options.notifier;
    // On failure the local pointer frees the Context, and no destructor calls processDetach.
    if (!processAttach(*context, options.moduleHandle, directory)) {
      if (error) *error = context->frame.messageText;
      return nullptr;
    }
    return std::unique_ptr<LibraryInstance>(new LibraryInstance(std::move(context)));
  } catch (...) {
    if (error) *error = "out of memory";
    return nullptr;
  }
}

// The body runs before owned_ is destroyed, so the Context still exists during the detach.
LibraryInstance::~LibraryInstance() { processDetach(*owned_); }

}  // namespace talvo
