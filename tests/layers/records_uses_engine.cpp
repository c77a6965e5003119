// Compiles: the record code reads the disc through the engine and uses the layers below.
#include "engine/disc_read.h"
#include "platform/paths.h"
#include "records/record_context.h"
#include "settings/library_settings.h"
#include "shared/cp932.h"
#include "talvo.h"

int layerProbe(talvo::RecordContext& context) { return context.databases.current; }
