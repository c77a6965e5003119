// Must not compile: the web client does not know the record code.
#include "web/web_client.h"
#include "records/record_state.h"
