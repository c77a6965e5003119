// Arguments and standard output of tlsearch on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "console_text.h"

namespace tlsearch {

std::string argumentText(const char* argument, bool) { return argument; }

void useBinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tlsearch
