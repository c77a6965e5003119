// Arguments and standard output of tlsearch on POSIX.
#include "console_text.h"

namespace tlsearch {

std::string argumentText(const char* argument, bool utf8) { return utf8 ? utf8ToCp932(argument) : argument; }

void useBinaryOutput() {}

}  // namespace tlsearch
