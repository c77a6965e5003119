// Choice of the revision conversion for a built record text, and its bounded output.
#include "records/convert.h"
#include "records/convert_revisions.h"
#include "records/record_state.h"

namespace talvo {

std::size_t REC_convertRecord(const char* source, char* destination, std::size_t capacity,
                              const ConversionChoice& choice) {
  if (destination == nullptr || capacity == 0) return 0;
  convert::SourceText text = convert::splitLines(source, kIntermediateRecordSize);
  convert::OutputText out(destination, capacity, text.crlf);
  if (choice.dataType == 1981) {
    REC_convert1981(text, out);
  } else if (choice.dataType == 2002) {
    REC_convert2002(text, out, 0);
  } else if (choice.qmasel) {
    REC_convertQma(text, out, choice.ndcEdition);
  } else {
    REC_convertGeneral(text, out, choice.dataType);
  }
  return out.size();
}

}  // namespace talvo
