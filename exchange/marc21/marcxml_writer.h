// MARCXML (the MARC21/slim namespace) of MARC 21 records.
#pragma once
#include <string>

#include "marc21/record.h"

namespace marc21 {

// The XML declaration and the opening <collection> element, and its end.
std::string marcXmlStart();
std::string marcXmlEnd();

// One <record> element, with its leader as the ISO 2709 form would have it.
std::string marcXmlRecord(const Record& record);

}  // namespace marc21
