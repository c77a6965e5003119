// Exported search key conversion.
#include "engine/key_conv.h"
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_KeyConv(char* key) {
  return talvo::guardExport(0, [&] { return talvo::keyConvert(talvo::processContext(), key); });
}
}
