// Life-cycle commands of the search engine: prepare, open a database's files, close, release.
#pragma once

#include <string>

namespace talvo {

struct EngineContext;

// Allocates the work buffers once (gather 1 MB, path 32 KB, the hit list and its flags) and
// creates the engine's temporary file ("jd" prefix) in the system temporary directory.
// Returns 0, or -2 when a buffer cannot be allocated (all are freed) or the file cannot be
// created.
int prepareSearchEngine(EngineContext& ctx);

// Closes the previous database's files, opens the main data file at dataPath (a leading '*'
// skipped; shared or exclusive), reads and decodes the header sector (from the file itself
// or from CATALOG beside it), opens <base>.hdd, <base>.EXT and <base>.EXZ when present.
// Returns 0; -1 when the main data file cannot be opened; -2 when the header cannot be read
// or an extended slot's <base>.EXT is missing.
int openDisc(EngineContext& ctx, const std::string& dataPath, bool shared);

// Closes the main data file, the record file and both extension files. Returns 0.
int closeDisc(EngineContext& ctx);

// Frees the work buffers, closes the database files and deletes the temporary file. Returns 0.
int releaseSearchEngine(EngineContext& ctx);

}  // namespace talvo
