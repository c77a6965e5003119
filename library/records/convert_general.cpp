// The general revision conversion (2006, 2009 and values outside the offered set).
#include "records/chr_convert.h"
#include "records/convert_revisions.h"

namespace talvo {

int REC_convertGeneral(const convert::SourceText& source, convert::OutputText& destination, int dataType) {
  // Other values pass through unchanged, so a nonzero one such as 1999 switches normalisation off
  // here and in REC_emitLinkField.
  const int parameter = dataType == 2006 || dataType == 2009 ? 0 : dataType;
  for (const std::string& line : source.lines) {
    int tag = convert::tagOf(line);
    if (tag < 251 || tag == 801) {
      destination.writeLine(line);
    } else if ((tag == 590 || tag == 909) && dataType < 2009) {
      // Tested before the 551-799 branch because 590 lies inside that range; for 2009 it goes on
      // as a link field.
      continue;
    } else if (tag >= 551 && tag <= 799) {
      REC_emitLinkField(convert::parseField(line, convert::kValueLimit), destination, parameter);
    } else {
      std::string normalized = line;
      if (parameter == 0) CHR_normalizeField(normalized, 0);
      destination.writeLine(normalized);
    }
  }
  return 0;
}

}  // namespace talvo
