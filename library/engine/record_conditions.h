// Request conditions (material, audience, languages) that an item's postings cannot carry,
// answered from the hit's record instead.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/record_facts.h"
#include "engine/search_state.h"

namespace talvo {

struct EngineContext;
struct PostingLayout;

// Which conditions of the request a list of hits still has to be checked against.
struct UncheckedConditions {
  bool attributes = false;  // material letters, audience, Japanese text or original
  bool languages = false;   // text or original language codes
  bool any() const { return attributes || languages; }
};

// The request's attribute and language conditions.
UncheckedConditions requestConditions(const PostingFilters& filters);

// The conditions of the request that postings of layout do not test.
UncheckedConditions conditionsNotCarried(const PostingFilters& filters, const PostingLayout& layout);

// True when facts satisfy the conditions selected by which.
bool factsPass(const PostingFilters& filters, const RecordFacts& facts, UncheckedConditions which);

// Keeps, in order, the addresses among the first count hit-list entries whose records pass
// the selected conditions. Returns the new count. A hit whose record cannot be read does not
// pass.
int keepHitsPassingRecords(EngineContext& ctx, int count, UncheckedConditions which);

// The same for addresses in a vector (filtered in place).
void keepAddressesPassingRecords(EngineContext& ctx, std::vector<std::int32_t>& addresses, UncheckedConditions which);

}  // namespace talvo
