// MARC 21 in the line ("mnemonic") form for people to read: "=TAG  " lines, "\" for a blank indicator.
#pragma once
#include <string>

#include "marc21/record.h"

namespace marc21 {

// One record: "=LDR  " + leader, "=001  " + data, "=245  10$aTitle$cBy"; every line ends with
// CR LF and an empty line follows the record. "$", "{" and "}" in the data are written as
// "{dollar}", "{lcub}" and "{rcub}".
std::string mnemonicRecord(const Record& record);

}  // namespace marc21
