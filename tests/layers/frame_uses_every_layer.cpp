// Compiles: the library frame sits on every other layer.
#include "engine/search_command.h"
#include "frame/context.h"
#include "platform/paths.h"
#include "records/list_request.h"
#include "shared/csv_codec.h"
#include "web/web_client.h"

int layerProbe() { return talvo::processContext().databases.current; }
