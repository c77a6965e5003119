// Exported database selection and lifecycle.
#include "engine/database_discovery.h"
#include "engine/database_select.h"
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

extern "C" {

int TALVO_CALL TL_Open(char* list) {
  return talvo::guardExport(0, [&] {
    return talvo::openDatabases(talvo::processContext(), list, TALVO_DATABASE_LIST_MAX);
  });
}

int TALVO_CALL TL_StartCd(char* list) {
  return talvo::guardExport(0, [&] {
    return talvo::startDatabases(talvo::processContext(), list, TALVO_DATABASE_LIST_MAX);
  });
}

int TALVO_CALL TL_ChangeCd(int number) {
  return talvo::guardExport(0, [&] { return talvo::selectDatabase(talvo::processContext(), number); });
}

int TALVO_CALL TL_Close(void) {
  return talvo::guardExport(0, [&] { return talvo::closeDatabases(talvo::processContext()); });
}

int TALVO_CALL TL_Stat(char* information) {
  return talvo::guardExport(0, [&] { return talvo::databaseStat(talvo::processContext(), information); });
}

}
