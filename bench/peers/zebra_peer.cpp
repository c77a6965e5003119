// Zebra peer: SGML input records and searches through the ZOOM client of yaz.
#include "bench/peers/zebra_peer.h"

#include <yaz/zoom.h>

namespace peers {

namespace {

// Produces the input files for Zebra and counts matches over a connection. On the way in, each
// record becomes one rec element, appended to the current numbered file. On the way out,
// zebraQuery composes prefix notation from helpers that return complete operands, and
// ZebraClient::count sends it over the connection that connect opened, so connect must come first.
constexpr long kRecordsPerFile = 50000;

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

void element(std::string& out, const char* tag, const std::string& text) {
  // An empty value leaves no element at all, so a record without a publisher has no p.
  if (text.empty()) return;
  out += std::string("<") + tag + ">" + escaped(text) + "</" + tag + ">";
}

// A term of the query notation, quoted.
std::string term(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote or backslash would otherwise end or alter the quoted term: a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string titleWord(const std::string& word) { return "@attr 1=4 @attr 6=3 @attr 5=1 " + term(word); }
// Without the truncation attribute 5=1 the whole name must match, unlike titleWord, which accepts
// whatever begins with its word.
std::string author(const std::string& name) { return "@attr 1=1003 @attr 6=3 " + term(name); }
std::string classPrefix(const std::string& ndc) { return "@attr 1=13 @attr 6=3 @attr 5=1 " + term(ndc); }
std::string yearRange(int from, int to) {
  // The relation attributes 2=4 and 2=2 mean at least and at most, so both end years count.
  return "@and @attr 1=31 @attr 2=4 @attr 4=109 " + std::to_string(from) + " @attr 1=31 @attr 2=2 @attr 4=109 " +
         std::to_string(to);
}

}  // namespace

ZebraInput::~ZebraInput() {
  if (file_) std::fclose(file_);
}

bool ZebraInput::add(const PeerRecord& r) {
  if (file_ == nullptr || written_ % kRecordsPerFile == 0) {
    // A failed close here is only remembered; finish reports it.
    if (file_ && std::fclose(file_) != 0) failed_ = true;
    char name[32];
    // Record 0 opens /0000.sgml and record 50000 opens /0001.sgml.
    std::snprintf(name, sizeof name, "/%04ld.sgml", written_ / kRecordsPerFile);
    file_ = std::fopen((folder_ + name).c_str(), "wb");
    if (file_ == nullptr) return false;
  }
  std::string out = "<rec>";
  for (const std::string& key : r.titleKeys) element(out, "t", key);
  for (const std::string& name : r.authors) element(out, "a", name);
  element(out, "p", r.publisher);
  element(out, "n", r.ndc);
  if (r.year > 0) element(out, "y", std::to_string(r.year));
  out += "</rec>\n";
  ++written_;
  return std::fwrite(out.data(), 1, out.size(), file_) == out.size();
}

bool ZebraInput::finish() {
  const bool closed = file_ == nullptr || std::fclose(file_) == 0;
  // Cleared so that the destructor does not close the file again.
  file_ = nullptr;
  return closed && !failed_;
}

std::string zebraQuery(const PeerQuery& q) {
  switch (q.kind) {
    case QueryKind::titleWord:
    case QueryKind::readingPrefix: return titleWord(q.word);
    case QueryKind::author: return author(q.author);
    case QueryKind::authorWord: return "@and " + author(q.author) + " " + titleWord(q.word);
    case QueryKind::publisherClass:
      return "@and @attr 1=1018 @attr 6=3 " + term(q.publisher) + " " + classPrefix(q.ndc);
    case QueryKind::years: return yearRange(q.yearFrom, q.yearTo);
    // yearRange is itself an @and of two operands, so the result nests: @and @and from to class.
    case QueryKind::yearsClass: return "@and " + yearRange(q.yearFrom, q.yearTo) + " " + classPrefix(q.ndc);
  }
  return {};
}

ZebraClient::~ZebraClient() {
  if (connection_) ZOOM_connection_destroy(static_cast<ZOOM_connection>(connection_));
}

bool ZebraClient::connect(const std::string& address, std::string& error) {
  ZOOM_connection c = ZOOM_connection_new(address.c_str(), 0);
  // Stored before the error check so that the destructor frees it after a failed connect too.
  connection_ = c;
  const char* message = nullptr;
  const char* info = nullptr;
  if (ZOOM_connection_error(c, &message, &info) != 0) {
    error = std::string(message ? message : "ZOOM error") + " " + (info ? info : "");
    return false;
  }
  return true;
}

long ZebraClient::count(const PeerQuery& query, std::string& error) {
  auto* c = static_cast<ZOOM_connection>(connection_);
  ZOOM_resultset set = ZOOM_connection_search_pqf(c, zebraQuery(query).c_str());
  const char* message = nullptr;
  const char* info = nullptr;
  long hits = -1;
  if (ZOOM_connection_error(c, &message, &info) != 0) {
    error = std::string(message ? message : "ZOOM error") + " " + (info ? info : "");
  } else {
    hits = static_cast<long>(ZOOM_resultset_size(set));
  }
  ZOOM_resultset_destroy(set);
  return hits;
}

}  // namespace peers
