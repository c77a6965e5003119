// Must not compile: the web client does not know the library frame.
#include "web/web_client.h"
#include "frame/context.h"
