// Compiles: the web client sits on the engine, the settings, the text routines and the seam.
#include "engine/engine_context.h"
#include "platform/internet.h"
#include "settings/library_settings.h"
#include "shared/csv_codec.h"
#include "web/web_client.h"

int layerProbe(talvo::WebClient& client) { return client.enabled() ? 1 : 0; }
