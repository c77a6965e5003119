// The crosswalk from the tagged record text (any revision, code page 932) to a MARC 21 record.
#pragma once
#include <string>

#include "marc21/record.h"

namespace marc21 {

// Converts one record as TL_Data returns it. Never fails: lines that are not fields are
// skipped, fields without a MARC 21 place are carried in 887 (see README.md). The leader's
// lengths are left for the writers.
Record crosswalk(const std::string& taggedText);

}  // namespace marc21
