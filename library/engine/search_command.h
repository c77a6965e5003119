// TL_Search: the request on the current disc database, the cross-database entry or the web.
#pragma once

namespace talvo {

struct EngineContext;

// Runs the search request text on the current database and leaves the hits in the hit state.
// Returns the number of matching records (it may exceed what is kept), 0 when nothing
// matches, -1 when no database is selected or nothing in the request can be searched, -2 for
// a null request. Combination mode -1 keeps the previous hits when the new search finds none.
int searchCommand(EngineContext& ctx, const char* requestText);

// The cross-database search: the request on the DVD member and then on the current-edition
// member, their hits concatenated in the cross-search arrays (at most 32000). Returns the sum
// of both members' counts.
int crossSearch(EngineContext& ctx, const char* requestText);

}  // namespace talvo
