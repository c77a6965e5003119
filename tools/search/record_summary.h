// The short list line tlsearch prints from a record when no list definition is configured.
#pragma once

#include <string>

namespace tlsearch {

// Title (251 $A and $B joined by a blank), responsibility (251 $F), publisher (270 $B) and date
// (270 $D) of a tagged record text, each as a quoted CSV field followed by a comma, the same
// form a list line takes. Missing subfields give empty fields. No line end is added.
std::string recordSummary(const std::string& record);

}  // namespace tlsearch
