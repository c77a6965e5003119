// Fuzz target: the search request text of TL_Search turned into the search request record.
//
// Input: a byte choosing the look-up form and whether variant characters are folded, then
// the request line (cut at its first NUL). Checked besides memory safety: the combination
// mode is read, every present item text holds at most 255 bytes cut on a character boundary
// and no NUL, an item is present only with a text or a look-up number, and look-up numbers
// appear only on items 0-3.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "engine/search_request.h"
#include "engine/variant_table.h"
#include "shared/cp932.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

const VariantTable& projectVariants() {
  static VariantTable table;
  static const bool loaded = loadVariantTable(table, TALVO_SOURCE_DIR "/data/ITAIS.TXT") > 0;
  (void)loaded;
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  const LookupForm form = (data[0] & 1) ? LookupForm::headings : LookupForm::numbers;
  const VariantTable* variants = (data[0] & 2) ? &projectVariants() : nullptr;
  const char* rest = reinterpret_cast<const char*>(data) + 1;
  const std::string line(rest, strnlen(rest, size - 1));

  SearchRequest request;
  request.mode = 12345;
  parseSearchRequest(line.c_str(), form, variants, request);
  require(request.mode != kModeKeepPrevious);
  for (int n = 0; n < kRequestItemCount; ++n) {
    const std::string& text = request.text[n];
    require(text.size() <= static_cast<std::size_t>(kItemTextMax));
    require(text.find('\0') == std::string::npos);
    require(cp932::boundaryLength(text.c_str(), text.size()) == text.size());
    if (!request.present[n]) {
      require(text.empty() && request.item(n) == nullptr);
      continue;
    }
    require(!text.empty() || (n < kLookupItems && request.lookup[n] != 0));
    require(request.item(n) == text.c_str());
  }
  return 0;
}
