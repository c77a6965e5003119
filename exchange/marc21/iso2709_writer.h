// ISO 2709 exchange form of a MARC 21 record (UTF-8: leader/09 "a").
#pragma once
#include <string>

#include "marc21/record.h"

namespace marc21 {

// Writes the record with its leader completed (record length, base address, "22", "4500",
// "a"). False, with out empty and error saying why, when a field is longer than 9,999 bytes
// or the whole record longer than 99,999: such a record cannot be expressed and is refused.
bool writeIso2709(const Record& record, std::string& out, std::string& error);

// The leader as writeIso2709 writes it; lengths left at zero when the record is refused.
std::string completedLeader(const Record& record);

}  // namespace marc21
