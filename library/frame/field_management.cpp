// The library's field management table: the FIELD file chosen by the configuration.
#include "frame/field_management.h"

#include "frame/context.h"
#include "shared/field_table.h"

namespace talvo {

std::string libraryFieldFilePath(const Context& context) {
  return context.frame.libraryDirectory +
         fieldtable::fieldFileName(context.config.dataType, context.config.qmaSel != 0, false);
}

int loadLibraryFieldTable(Context& context) {
  // The library shows nothing when the file is missing: the built-in table simply stays.
  return fieldtable::loadFieldTable(libraryFieldFilePath(context).c_str(), context.frame.fieldTable);
}

}  // namespace talvo
