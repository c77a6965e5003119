// Exported configuration access on the process's context.
#include "frame/config.h"
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

extern "C" {

int TALVO_CALL TL_GetEnv(char* request) {
  return talvo::guardExport(0, [&] { return talvo::getEnvironmentValue(talvo::processContext(), request); });
}

int TALVO_CALL TL_SetEnv(char* request) {
  return talvo::guardExport(0, [&] { return talvo::setEnvironmentValue(talvo::processContext(), request); });
}

}
