// Exported index search.
#include "engine/search_command.h"
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

extern "C" {

// Runs a search request (CSV line) on the current database; see searchCommand.
int TALVO_CALL TL_Search(char* request) {
  return talvo::guardExport(-1, [&] { return talvo::searchCommand(talvo::processContext(), request); });
}

}
