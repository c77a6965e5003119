// Discovery's check that a found database opens; a damaged one is reported and left out.
#include "engine/database_probe.h"

#include <cstdio>

#include "engine/disc_engine.h"
#include "engine/engine_context.h"

namespace talvo {

bool opensDataFileShared(const EngineContext& ctx) {
  return !ctx.host.cdromWebMode() || ctx.host.networkMode() || ctx.host.hasNetworkFilter();
}

bool databaseOpens(EngineContext& ctx, const std::string& dataPath) {
  const int opened = openDisc(ctx, dataPath, opensDataFileShared(ctx));
  closeDisc(ctx);
  if (opened == 0) return true;
  char text[600];
  std::snprintf(text, sizeof text, kDamagedDatabaseFormat, dataPath.c_str());
  ctx.host.messageText() = text;
  if (std::FILE* debug = ctx.host.debugFile()) {
    std::fprintf(debug, "database left out, its files cannot be opened (%d): %s\n", opened, dataPath.c_str());
    std::fflush(debug);
  }
  return false;
}

}  // namespace talvo
