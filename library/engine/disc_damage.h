// Damage found by the plausibility checks of the disc readers, and the file sizes they check against.
//
// A reader that finds bytes no builder writes (keys out of order, a count or pointer beyond its
// file, a run of postings that does not end where the next one starts) stops and reports it here.
// The search then fails with kDamagedDatabaseMessage instead of answering with what it read.
#pragma once

#include <cstdio>

#include "engine/disc_format.h"

namespace talvo {

struct EngineContext;
struct DiscReadState;

constexpr const char* kDamagedDatabaseMessage = "CD-ROM のデータベースが壊れています";

// Marks the current read as failed on damage: what names the structure, position where it lies.
// The first report of a search is kept and written to the debug file when one is open, and the
// library's message text becomes kDamagedDatabaseMessage.
void reportDamage(EngineContext& ctx, const char* what, disc::DiscPosition position);

// True when a read since the last clearDamage found damage.
bool damageFound(const EngineContext& ctx);
void clearDamage(EngineContext& ctx);

// Bytes in file (remembered per handle until the caches are reset); -1 when unknown, and
// every check against the size is then skipped.
disc::DiscPosition discFileSize(EngineContext& ctx, std::FILE* file);

// True when [position, position + length) lies inside file (or its size is unknown).
bool insideFile(EngineContext& ctx, std::FILE* file, disc::DiscPosition position, disc::DiscPosition length);

// Forgets what the checks know of file (its size, its blocks found in order): its handle is
// about to change or its contents may have.
void forgetFileChecks(DiscReadState& reader, std::FILE* file);

// True when the block at position of file, read as entries of entrySize bytes, was found in key
// order before (rememberBlockOrder); a block is remembered only at a block boundary.
bool blockOrderKnown(const EngineContext& ctx, std::FILE* file, int entrySize, disc::DiscPosition position);
void rememberBlockOrder(EngineContext& ctx, std::FILE* file, int entrySize, disc::DiscPosition position);

}  // namespace talvo
