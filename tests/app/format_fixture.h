// Helpers of the formatter tests: templates compiled from text, records rendered through them,
// template files written into a scratch folder.
#pragma once

#include <string>

#include "app/format/format.h"
#include "app/format/render_items.h"

namespace app_test {

// Renders the data template of templateText (compiled as a display template unless print)
// with record; lines receives the line count when given.
std::string renderData(const std::string& templateText, const std::string& record, int* lines = nullptr,
                       bool print = false, int sequence = 1);

// Evaluates one item text such as "[,ISBD251]" on record (the application's built-in field
// table unless another is given).
std::string evaluateItem(const std::string& item, const std::string& record,
                         const fieldtable::FieldTable* table = nullptr, bool narrowKana = false);

// Writes text into folder + name.
void writeFile(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace app_test
