// The library's field management table: loaded from the library directory at TL_Open.
#pragma once

#include <string>

namespace talvo {

struct Context;

// The FIELD file the library uses for the configured [Env] DataType and QMASEL.
std::string libraryFieldFilePath(const Context& context);

// Loads that file into context.frame.fieldTable; a file that cannot be opened keeps the
// previous table. Returns the rows loaded (0 when the file cannot be opened).
int loadLibraryFieldTable(Context& context);

}  // namespace talvo
