// The search proper: ISBN and standard-number branches, item combination, date restriction,
// and the hit reading of nextHit / resetSearch.
#pragma once

#include <cstdint>

namespace talvo {

struct EngineContext;
struct SearchRequest;

// Combines the items of request on the open disc (AND or OR) into the hit list: filters, keys,
// heading restrictions, the items' hit lists merged through the spill file. Returns the number
// of hits, 0, or -1 when the request has no searchable item.
int combineItems(EngineContext& ctx, SearchRequest& request);

// Runs the whole search of request: ISBN classes, other standard numbers, the combination and
// the date restriction. Returns the number of matching records, 0, or -1.
int runSearch(EngineContext& ctx, SearchRequest& request);

// On its first call after resetSearch runs the search; then returns one record address per
// call, from the hit list or, for a direct posting list, read from the disc; 0 when the
// listable hits (at most 32000) are exhausted.
std::int32_t nextHit(EngineContext& ctx, SearchRequest& request);

// Forgets the read position: the next nextHit runs a new search.
void resetSearch(EngineContext& ctx);

}  // namespace talvo
