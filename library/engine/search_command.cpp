// TL_Search's body: disc search with debug lines, mode -1 with the saved result, cross search.
#include "engine/search_command.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/database_select.h"
#include "engine/disc_damage.h"
#include "engine/hit_list.h"
#include "engine/search_request.h"
#include "engine/search_run.h"
#include "engine/engine_context.h"
#include "engine/web_service.h"
#include "shared/csv_codec.h"
#include "talvo.h"

namespace talvo {

namespace {

constexpr int kProgressField = TALVO_REQUEST_PROGRESS;
constexpr int kNdcEditionField = TALVO_REQUEST_NDC_EDITION;
constexpr const char* kReadFailure = "CD-ROM の読み込みでエラーが起きました";

// Only the first hits.count entries are live; the entry buffer itself may be longer, so it is not
// copied whole.
void saveResult(SearchState& search) {
  SavedResult& saved = search.saved;
  saved.present = true;
  saved.hits.assign(search.hits.entries.begin(), search.hits.entries.begin() + search.hits.count);
  saved.total = search.total;
  saved.listable = search.listable;
  saved.cross = search.cross;
}

// Puts the saved hits back over whatever the new search left. The direct posting list is dropped
// as well, because the restored hits are read from the hit list in memory.
void restoreResult(SearchState& search) {
  SavedResult& saved = search.saved;
  ensureHitList(search.hits);
  std::copy(saved.hits.begin(), saved.hits.end(), search.hits.entries.begin());
  search.hits.count = static_cast<int>(saved.hits.size());
  search.total = saved.total;
  search.listable = saved.listable;
  search.cross = saved.cross;
  search.direct = DirectPostingList{};
}

void discardSaved(SearchState& search) {
  search.saved = SavedResult{};
}

// False also when no disc is open; the caller then hands the parser a null table and the request
// text stays unfolded.
bool foldsVariants(EngineContext& ctx) {
  const OpenDisc* disc = currentDisc(ctx);
  return disc != nullptr && disc->header.formatLetter > disc::kFormatLetterFolds;
}

// The disc search: request record, one nextHit to run it, a direct posting list brought into
// the hit list, the debug lines.
int discSearch(EngineContext& ctx, const char* requestText) {
  SearchState& search = ctx.search;
  SearchRequest request;
  parseSearchRequest(requestText, LookupForm::numbers, foldsVariants(ctx) ? &ctx.keys.variants : nullptr, request);
  const long edition = csvGetl(requestText, kNdcEditionField);
  // Any other value, including a missing field, keeps the edition of the earlier request.
  if (edition == 8 || edition == 9) search.ndcEdition = static_cast<int>(edition);
  std::FILE* debug = ctx.host.debugFile();
  if (debug) std::fprintf(debug, "%s\n", requestText);

  resetSearch(ctx);
  // This call runs the whole search. The address it returns is ignored, as only the totals and the
  // hit state it leaves behind matter here.
  nextHit(ctx, request);
  if (search.direct.active) {
    // Keep the first hits in memory so that lists and records can be read by hit number.
    std::vector<std::int32_t> first;
    first.reserve(static_cast<std::size_t>(search.listable));
    // The call above may already have moved past the first hit, so reading starts again from the
    // beginning to keep hit number 1 in the list.
    search.readPosition = 0;
    while (static_cast<int>(first.size()) < search.listable) {
      const std::int32_t address = nextHit(ctx, request);
      // Address 0 marks the end, so fewer than listable hits may be collected; hits.count below is
      // taken from the vector, not from listable.
      if (address == 0) break;
      first.push_back(address);
    }
    ensureHitList(search.hits);
    std::copy(first.begin(), first.end(), search.hits.entries.begin());
    search.hits.count = static_cast<int>(first.size());
    // Cleared only after the loop, because nextHit depends on the direct list while the hits are
    // being fetched.
    search.direct = DirectPostingList{};
  }
  const int result = search.total;
  if (debug) {
    // The smallest of the three keeps the loop inside the hits held in memory. With a total of -1,
    // lines is -1 and nothing is written.
    const int lines = std::min({result, kListableHitsMax, search.hits.count});
    for (int i = 0; i < lines; ++i) std::fprintf(debug, "%09ld\n", static_cast<long>(search.hits.entries[i]));
    std::fflush(debug);
  }
  resetSearch(ctx);
  return result;
}

// Collects the member's hits into the cross arrays; returns its total.
int collectMember(EngineContext& ctx, SearchRequest& request, int databaseNumber) {
  SearchState& search = ctx.search;
  CrossSearchHits& cross = search.cross;
  resetSearch(ctx);
  // The first nextHit runs the member's search, also when the arrays are already full, so
  // that its total counts.
  for (std::int32_t address = nextHit(ctx, request); address != 0 && cross.count < kCrossHitsMax;
       address = nextHit(ctx, request)) {
    // The three vectors and count grow together: index k in each describes the same hit. When the
    // limit is reached, the address fetched last is dropped, though total still counts it.
    cross.addresses.push_back(address);
    cross.secondAddresses.push_back(0);
    cross.databases.push_back(databaseNumber);
    ++cross.count;
  }
  // Read before the reset, so the returned total does not depend on what resetSearch leaves.
  const int total = search.total;
  resetSearch(ctx);
  return total;
}

}  // namespace

int crossSearch(EngineContext& ctx, const char* requestText) {
  DatabaseState& db = ctx.databases;
  SearchState& search = ctx.search;
  // A copy, so the member numbers and the entry to return to stay fixed while selectDatabase
  // switches databases.
  const DatabaseRoles roles = db.roles;
  search.cross.clear();
  search.cross.addresses.reserve(kCrossHitsMax);
  search.cross.secondAddresses.reserve(kCrossHitsMax);
  search.cross.databases.reserve(kCrossHitsMax);
  int sum = 0;
  // Tells a search without matches from one that could not run. Totals of 12 and -1 give 12, 0 and
  // -1 give 0, and -1 from both gives -1.
  bool anyCounted = false;
  // The order here is the order of the hits in the cross arrays. The form decides whether a member
  // is searched by heading words or by look-up numbers.
  const struct {
    int number;
    LookupForm form;
  } members[] = {{roles.dvd, LookupForm::headings}, {roles.currentEdition, LookupForm::numbers}};
  for (const auto& member : members) {
    // A member that is not configured, or that cannot be selected, is skipped and adds nothing to
    // the sum.
    if (member.number == 0 || selectDatabase(ctx, member.number) != member.number) continue;
    SearchRequest request;
    parseSearchRequest(requestText, member.form, &ctx.keys.variants, request);
    const int total = collectMember(ctx, request, member.number);
    if (total >= 0) {
      sum += total;
      anyCounted = true;
    }
  }
  // Without this the last member would stay selected, and the next searchCommand would search that
  // disc alone instead of taking the cross branch.
  if (roles.cross != 0) selectDatabase(ctx, roles.cross);
  return anyCounted ? sum : -1;
}

int searchCommand(EngineContext& ctx, const char* requestText) {
  DatabaseState& db = ctx.databases;
  // Both early returns come before any state changes, so the previous hits survive them.
  if (db.current < 1) return TALVO_SEARCH_FAILED;
  if (requestText == nullptr) return TALVO_SEARCH_NULL_REQUEST;
  SearchState& search = ctx.search;
  discardSaved(search);
  // The copy must be made before any branch below runs, since each of them overwrites the hit
  // state.
  if (csvGetl(requestText, 0) == kModeKeepPrevious) saveResult(search);
  // A value set before the call wins over the request field. It is zeroed after the search, so it
  // holds for one search only.
  if (search.progressControl == 0) search.progressControl = csvGetl(requestText, kProgressField);

  // Failure marks left by an earlier search would otherwise turn this one into an error.
  search.failure.clear();
  db.reader.readFailed = false;
  clearDamage(ctx);
  int result = 0;
  if (db.roles.cross != 0 && db.current == db.roles.cross) {
    // Entries 1 to webEntryCount are web databases and higher numbers are discs, so with two web
    // entries number 3 is a disc. The cross entry is tested first, whatever its number.
    result = crossSearch(ctx, requestText);
  } else if (db.current > db.webEntryCount) {
    result = discSearch(ctx, requestText);
  } else if (WebService* web = ctx.host.webService()) {
    result = web->search(requestText);
  } else {
    // A web database without web access: no hits.
    search.hits.count = 0;
    search.total = search.listable = 0;
    result = 0;
  }

  search.progressControl = 0;
  // A read or hit-file failure ends the search with an error, never with the hits so far.
  if (db.reader.readFailed && search.failure.empty()) search.failure = kReadFailure;
  // The first cause found keeps its message: text set by the search itself, then a read failure,
  // then damage.
  if (damageFound(ctx) && search.failure.empty()) search.failure = kDamagedDatabaseMessage;
  if (!search.failure.empty()) {
    ctx.host.messageText() = search.failure;
    search.hits.count = 0;
    search.total = search.listable = 0;
    search.cross.clear();
    result = TALVO_SEARCH_FAILED;
  }
  // This follows the failure block, so in mode -1 a failed search also brings the earlier hits
  // back. The return value still reports the new search, 0 or negative.
  if (result <= 0 && search.saved.present) restoreResult(search);
  discardSaved(search);
  return result;
}

}  // namespace talvo
