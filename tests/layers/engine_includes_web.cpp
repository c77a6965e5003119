// Must not compile: the engine reaches the web client only through its WebService interface.
#include "engine/web_service.h"
#include "web/web_client.h"
