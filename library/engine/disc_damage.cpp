// Damage reports of the disc readers and the file sizes their checks use.
#include "engine/disc_damage.h"

#include <string>

#include "engine/engine_context.h"
#include "platform/shared_file.h"

namespace talvo {

using namespace disc;

void reportDamage(EngineContext& ctx, const char* what, DiscPosition position) {
  DiscReadState& reader = ctx.databases.reader;
  if (reader.damaged) return;
  reader.damaged = true;
  reader.damage = std::string(what) + " at byte " + std::to_string(position);
  ctx.host.messageText() = kDamagedDatabaseMessage;
  if (std::FILE* debug = ctx.host.debugFile()) {
    std::fprintf(debug, "damaged database %s: %s\n", ctx.databases.disc.dataPath.c_str(), reader.damage.c_str());
    std::fflush(debug);
  }
}

bool damageFound(const EngineContext& ctx) { return ctx.databases.reader.damaged; }

void clearDamage(EngineContext& ctx) {
  ctx.databases.reader.damaged = false;
  ctx.databases.reader.damage.clear();
}

DiscPosition discFileSize(EngineContext& ctx, std::FILE* file) {
  if (file == nullptr) return -1;
  DiscReadState& reader = ctx.databases.reader;
  for (const FileSize& known : reader.sizes) {
    if (known.file == file) return known.bytes;
  }
  if (const DiscPosition mapped = mappedFileSize(ctx, file); mapped >= 0) {
    reader.sizes.push_back(FileSize{file, mapped});
    return mapped;
  }
  DiscPosition bytes = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end >= 0) bytes = end;
  }
  std::clearerr(file);
  reader.sizes.push_back(FileSize{file, bytes});
  return bytes;
}

bool insideFile(EngineContext& ctx, std::FILE* file, DiscPosition position, DiscPosition length) {
  if (position < 0 || length < 0) return false;
  const DiscPosition size = discFileSize(ctx, file);
  return size < 0 || (position <= size && length <= size - position);
}

}  // namespace talvo
