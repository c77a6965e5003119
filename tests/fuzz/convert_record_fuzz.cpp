// Fuzz target: the revision conversions on random tagged record text, every DataType and QMASEL.
//
// Input: a byte choosing the DataType, QMASEL, the NDC edition and the output size, then the
// record text (cut at its first NUL, at most the intermediate record size). The output goes
// into a heap buffer of exactly the chosen capacity. Checked besides memory safety: the
// result is shorter than the capacity and NUL-terminated there, the text holds no NUL before
// it, and it ends with a line end. The same text is converted a second time into a buffer
// with room to spare: a conversion gives the same bytes whatever buffer it writes into, so
// the first result is the second cut after one of its line ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "records/convert.h"
#include "records/record_state.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kIntermediateRecordSize + 1) return 0;
  static const int kDataTypes[] = {1981, 2002, 2006, 2009, 0, 1999, 2010, 1981};
  ConversionChoice choice;
  choice.dataType = kDataTypes[data[0] & 7];
  choice.qmasel = (data[0] & 8) != 0;
  static const int kEditions[] = {0, 8, 9, 7};
  choice.ndcEdition = kEditions[(data[0] >> 4) & 3];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);  // NUL-terminated by c_str

  const std::size_t capacity = (data[0] & 0x80) ? 65536 : 1 + (data[0] & 0x40) + (size * 7) % 300;
  std::vector<char> small(capacity, 'x');
  const std::size_t length = REC_convertRecord(text.c_str(), small.data(), small.size(), choice);
  require(length < capacity);
  require(small[length] == 0 && std::strlen(small.data()) == length);
  if (length > 0) require(small[length - 1] == '\n');

  std::vector<char> large(4 * kIntermediateRecordSize + 65536, 'x');
  const std::size_t whole = REC_convertRecord(text.c_str(), large.data(), large.size(), choice);
  require(whole < large.size() && large[whole] == 0);
  require(length <= whole && std::memcmp(small.data(), large.data(), length) == 0);
  return 0;
}
