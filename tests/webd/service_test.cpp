// Every exchange of the service against the sample databases, compared with the library's own answers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ndc_read.h"
#include "engine/search_state.h"
#include "frame/library.h"
#include "records/record_build.h"
#include "records/record_read.h"
#include "shared/csv_codec.h"
#include "talvo.h"
#include "webd/webd_fixture.h"

namespace {

using webdtest::SampleService;
using webdtest::formEncode;

// A search reply split into its status numbers and records (each with its length word).
struct SearchReply {
  // Both numbers stay at -1 when the status line cannot be split, so comparing them with a real
  // count fails.
  long status = -1;
  long matches = -1;
  std::vector<std::string> records;
  // True only when the last record ends exactly at the end of the body. After an early return it
  // is false, while records keeps what was read up to there.
  bool wellFormed = false;
};

// Expects ":status/matches" and a newline, then the records back to back. A refused request
// answers ":0" without the slash and so comes out with status -1.
SearchReply parseSearchReply(const std::string& body) {
  SearchReply reply;
  const auto end = body.find('\n');
  if (body.empty() || body[0] != ':' || end == std::string::npos) return reply;
  const std::string line = body.substr(1, end - 1);
  const auto slash = line.find('/');
  if (slash == std::string::npos) return reply;
  reply.status = std::stol(line.substr(0, slash));
  reply.matches = std::stol(line.substr(slash + 1));
  std::size_t position = end + 1;
  // A single byte left over ends the loop and then leaves wellFormed false.
  while (position + 2 <= body.size()) {
    // The length word is big-endian and counts its own two bytes: 0x01 0x02 gives 258, so 256
    // bytes follow it. The casts keep bytes above 0x7F from turning negative.
    const std::size_t length = (static_cast<unsigned char>(body[position]) << 8) | static_cast<unsigned char>(body[position + 1]);
    // A length of 0 would leave position where it is and the loop would not end; 1 and 2 would be
    // records without content.
    if (length < 3 || position + length > body.size()) return reply;
    reply.records.push_back(body.substr(position, length));
    position += length;
  }
  reply.wellFormed = position == body.size();
  return reply;
}

// Record text of a raw web record, decoded as the disc's records are (same builder, same source settings).
std::string decode(talvo::Context& context, const std::string& raw) {
  // Only the read callback is replaced below; the other settings stay those of the disc source.
  talvo::RecordSource source = talvo::discRecordSource(context, false);
  source.read = [&raw](long position, unsigned char* destination, std::size_t length) {
    // A read that would pass the end of raw fails as a whole instead of copying a part.
    if (position < 0 || static_cast<std::size_t>(position) + length > raw.size()) return -1;
    std::memcpy(destination, raw.data() + position, length);
    return 0;
  };
  std::vector<char> text(TALVO_RECORD_TEXT_MAX);
  talvo::TextBuffer out(text.data(), text.size());
  context.records.inverted = true;  // as for every web record
  if (talvo::REC_build(context.records, source, 0, out, false) != 0) return "(fails)";
  return text.data();
}

// The disc's own record text of hit number `hit` of the last search on library.
std::string discRecord(talvo::Library& library, int hit) {
  talvo::Context& context = library.context();
  long address = talvo::hitAddress(context.search, hit);
  // With a list file selected, the hit's address is turned into a record address through that file
  // before it can be read.
  if (context.databases.selectedListFile != nullptr)
    address = talvo::listFileRecordAddress(context, context.databases.selectedListFile, address);
  std::vector<char> text(TALVO_RECORD_TEXT_MAX);
  talvo::TextBuffer out(text.data(), text.size());
  context.records.inverted = true;  // the sample's format letter is above 0x20
  if (talvo::REC_read(context, address, out, false) != 0) return "(fails)";
  return text.data();
}

// The service is shared but the login is not: each case logs in at the current sample_.now,
// because earlier cases may have moved the clock past the lifetime of older logins.
class Exchanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // When the sample is not ready its service was not created, so the skip has to leave SetUp
    // before login uses it.
    if (!sample_.ready) GTEST_SKIP() << sample_.reason;
    agent_ = sample_.login(webdtest::kUser, webdtest::kPassword);
    ASSERT_FALSE(agent_.empty());
  }
  // An empty agent stands for the login of the case. The address differs from those of the
  // blocking case, whose failed logins therefore do not count against these requests.
  webd::Reply ask(const std::string& body, const std::string& agent = "") {
    return sample_.service().answer(body, agent.empty() ? agent_ : agent, "10.0.0.1");
  }
  // paging is put in front of "C=" as it stands, so it must end with its own '&'. The request is
  // passed as plain text and encoded here.
  SearchReply search(const std::string& request, const std::string& paging = "", const std::string& agent = "") {
    return parseSearchReply(ask(paging + "C=DVD&DF=2009&DS=" + formEncode(request), agent).body);
  }
  // A library instance of the same DVD database, as a disc user has it.
  talvo::Library& disc() {
    // Opened on first use and kept until the case ends, so the state of the last search stays
    // available to discRecord.
    if (!discInstance_) {
      talvo::InstanceOptions options;
      options.driveLayout = "";
      discInstance_ = talvo::LibraryInstance::attach(sample_.catalogue().find("DVD")->directory, options);
      char list[TALVO_DATABASE_LIST_MAX];
      // Only the low 16 bits of the result are compared.
      EXPECT_EQ(discInstance_->open(list) & 0xFFFF, 1);
    }
    return *discInstance_;
  }

  // One service for all cases: preparing the databases takes a while.
  static SampleService& shared() {
    // Built on the first call only. If the preparation fails, it is not tried again and the cases
    // are skipped with the same reason.
    static SampleService service;
    return service;
  }
  SampleService& sample_ = shared();
  // The agent text that carries the user number and login identifier; login returns it empty when
  // the login was refused.
  std::string agent_;
  std::unique_ptr<talvo::LibraryInstance> discInstance_;
};

const char* const kKappa = "0,\"河童\"";          // 9 hits on the DVD sample
const char* const kYears = "0,,,,,,,,,,,,\"1000 2999\"";  // every record with a year

TEST_F(Exchanges, LoginReplyCarriesMaskValuesAndAnIdentifierTheOtherExchangesAccept) {
  const webd::Reply reply = ask("UCHK=12," + std::string(webdtest::kPassword), "TALVO");
  ASSERT_EQ(reply.body.rfind(":1\n", 0), 0u) << reply.body;
  // Drops the three bytes of ":1" with its newline in front and the newline at the end, which
  // leaves one CSV line: 4 is 3 + 1.
  const std::string line = reply.body.substr(3, reply.body.size() - 4);
  EXPECT_EQ(reply.body.back(), '\n');
  // The mask the fixture gives this user: 3 sets bits 0 and 1, those of the DVD and CR databases.
  EXPECT_EQ(talvo::csvNumber(line, 0), 3);
  EXPECT_EQ(talvo::csvNumber(line, 1), 12);
  EXPECT_EQ(talvo::csvNumber(line, 2), static_cast<long>(sample_.now) + sample_.config.loginLifetime);
  EXPECT_EQ(talvo::csvField(line, 3), "1");
  EXPECT_EQ(talvo::csvNumber(line, 4), 12);
  EXPECT_EQ(talvo::csvField(line, 5).size(), 15u);
  EXPECT_EQ(reply.note.find(webdtest::kPassword), std::string::npos);
}

TEST_F(Exchanges, RefusedLoginsAnswerMsgAndAddressesAreBlockedAfterRepeatedFailures) {
  const std::string address = "10.9.9.9";
  // Uses the bare agent "TALVO", as a login request has no identifier to show yet, and one
  // address, so that the failures add up.
  auto tryLogin = [&](const std::string& body) { return sample_.service().answer(body, "TALVO", address).body; };
  const std::string refused = std::string(":MSG\n") + webd::kLoginRefusedText + "\n";
  EXPECT_EQ(tryLogin("UCHK=12,wrong"), refused);
  EXPECT_EQ(tryLogin("UCHK=99,secret pw"), refused);  // unknown user: the same answer
  // Starts at 2 because two failures were made above. With a limit of 5 it would add three more,
  // for i = 2, 3 and 4, and reach the limit exactly.
  for (int i = 2; i < sample_.config.loginFailures; ++i) EXPECT_EQ(tryLogin("UCHK=12,wrong"), refused);
  // Blocked now, even with the right password; another address is not.
  const std::string blocked = std::string(":MSG\n") + webd::kLoginBlockedText + "\n";
  EXPECT_EQ(tryLogin("UCHK=12," + std::string(webdtest::kPassword)), blocked);
  EXPECT_FALSE(sample_.login(webdtest::kUser, webdtest::kPassword, "10.9.9.10").empty());
  // The clock is shared and is not set back; later cases log in at the new time.
  sample_.now += sample_.config.loginFailureWindow;
  EXPECT_EQ(tryLogin("UCHK=12," + std::string(webdtest::kPassword)).rfind(":1\n", 0), 0u);
}

TEST_F(Exchanges, RequestsNeedAValidUnexpiredUnrevokedLogin) {
  const std::string body = "C=DVD&NR=1";
  // Shows that the request succeeds with a good login, so the refusals below come from the login
  // alone.
  ASSERT_EQ(ask(body).body.rfind(":10\n", 0), 0u);
  EXPECT_EQ(ask(body, "TALVO Ver.1.17a X").body, ":0\n");
  // Another user's number with this identifier, a changed identifier.
  std::string other = agent_;
  // Overwrites the eight digits after "U:". User 13 exists in the fixture, so what is refused is
  // the identifier issued to user 12, not an unknown user.
  other.replace(other.find("U:") + 2, 8, "00000013");
  EXPECT_EQ(ask(body, other).body, ":0\n");
  std::string forged = agent_;
  // Picks a letter different from the last one, which keeps the length and the alphabet right and
  // makes only the content wrong.
  forged.back() = forged.back() == 'A' ? 'B' : 'A';
  EXPECT_EQ(ask(body, forged).body, ":0\n");
  // Expired.
  const std::string later = sample_.login(webdtest::kUser, webdtest::kPassword);
  // An identifier is refused at its expiry time itself, so adding exactly the lifetime is enough.
  // The clock stays there, which ends agent_ as well, and the logout part needs a new login.
  sample_.now += sample_.config.loginLifetime;
  EXPECT_EQ(ask(body, later).body, ":0\n");
  // Logged out: refused afterwards, and a second logout fails.
  const std::string fresh = sample_.login(webdtest::kUser, webdtest::kPassword);
  // The agent text ends in "U:number,identifier", so the identifier is what follows the last
  // comma.
  const std::string identifier = fresh.substr(fresh.rfind(',') + 1);
  ASSERT_EQ(ask(body, fresh).body.rfind(":10\n", 0), 0u);
  const webd::Reply logout = ask("UCLS=12," + identifier, fresh);
  EXPECT_EQ(logout.body, ":1\n");
  EXPECT_EQ(logout.note, "logout user 12");
  EXPECT_EQ(ask(body, fresh).body, ":0\n");
  // The agent text still carries the identifier that was just logged out, so this request is
  // refused like the others.
  EXPECT_EQ(ask("UCLS=12," + identifier, fresh).body, ":0\n");
}

TEST_F(Exchanges, DatabaseListShowsTheGrantedDatabasesOnly) {
  // The last number is a mask that is combined with the user's own: 7 & 3 = 3 lists both
  // databases, 2 & 3 = 2 only CR, and 0 none. For the staff user 7 & 1 = 1 leaves DVD.
  EXPECT_EQ(ask("C=OPEN,12,0,7").body, ":2\nDVD,\"DVD sample\",1,0\nCR,\"current, sample\",1,2\n");
  EXPECT_EQ(ask("C=OPEN,12,0,2").body, ":1\nCR,\"current, sample\",1,2\n");
  EXPECT_EQ(ask("C=OPEN,12,0,0").body, ":0\n");
  EXPECT_EQ(ask("C=OPEN,13,0,7").body, ":0\n");  // another user's list
  const std::string staff = sample_.login(webdtest::kStaff, webdtest::kStaffPassword);
  EXPECT_EQ(ask("C=OPEN,13,0,7", staff).body, ":1\nDVD,\"DVD sample\",1,0\n");
  // A database outside the user's mask is not searched.
  EXPECT_EQ(ask("C=CR&NR=1", staff).body, ":0\n");
  EXPECT_EQ(ask("C=NONE&NR=1").body, ":0\n");
}

TEST_F(Exchanges, SearchRecordsAreTheDiscRecordsOfTheSameSearch) {
  const SearchReply reply = search(kKappa);
  ASSERT_TRUE(reply.wellFormed);
  char request[TALVO_CSV_FIELD_MAX];
  // The search takes a writable buffer, so the constant text is copied first.
  std::strcpy(request, kKappa);
  const int hits = disc().search(request);
  // Keeps the comparison loop below from passing without having compared anything.
  ASSERT_GT(hits, 2);
  EXPECT_EQ(reply.status, hits);
  EXPECT_EQ(reply.matches, hits);
  ASSERT_EQ(reply.records.size(), static_cast<std::size_t>(hits));
  // Hits are numbered from 1 and the parsed records from 0, hence the hit - 1 below.
  for (int hit = 1; hit <= hits; ++hit) {
    const std::string text = discRecord(disc(), hit);
    // Both helpers return "(fails)" on an error, so two failures would compare equal; the "001" in
    // front rules that out. The eight digits after it are the record number.
    ASSERT_EQ(text.rfind("001", 0), 0u) << text;
    EXPECT_EQ(decode(disc().context(), reply.records[static_cast<std::size_t>(hit - 1)]), text) << "hit " << hit;
    // The web record number is the record's number.
    EXPECT_EQ(webd::rawRecordNumber(reply.records[static_cast<std::size_t>(hit - 1)]), std::stol(text.substr(3, 8)));
  }
  // A search without hits is still a complete reply with status 0, whereas a refused request would
  // parse to -1.
  EXPECT_EQ(search("0,\"存在しない語句ですよ\"").status, 0);
}

TEST_F(Exchanges, PagesJoinToTheWholeResultAndNeverPassAThousandRecords) {
  const SearchReply whole = search(kKappa);
  // M is the page size and S the number of records to pass over. With nine hits the pages hold 4,
  // 4 and 1 records.
  const SearchReply first = search(kKappa, "M=4&"), second = search(kKappa, "M=4&S=4&"), last = search(kKappa, "M=4&S=8&");
  ASSERT_EQ(first.records.size(), 4u);
  ASSERT_EQ(second.records.size(), 4u);
  std::vector<std::string> joined = first.records;
  joined.insert(joined.end(), second.records.begin(), second.records.end());
  joined.insert(joined.end(), last.records.begin(), last.records.end());
  EXPECT_EQ(joined, whole.records);
  // A page still reports the matches of the whole search, not the number of records it carries.
  EXPECT_EQ(second.matches, whole.matches);
  EXPECT_TRUE(search(kKappa, "M=4&S=40&").records.empty());

  const SearchReply many = search(kYears);
  // The limit of 1000 shows only when the search finds clearly more than that.
  ASSERT_GT(many.matches, 1500);
  EXPECT_EQ(many.records.size(), 1000u);
  // The limit applies to the position in the result, not to the page: from 800 only 200 records
  // are left before 1000, although 500 were asked for.
  EXPECT_EQ(search(kYears, "M=500&S=800&").records.size(), 200u);
  EXPECT_EQ(search(kYears, "M=5000&").records.size(), 1000u);
  // A start right at the limit is not an error; the reply has no records but still gives the
  // matches.
  const SearchReply beyond = search(kYears, "M=100&S=1000&");
  EXPECT_TRUE(beyond.wellFormed);
  EXPECT_TRUE(beyond.records.empty());
  EXPECT_EQ(beyond.matches, many.matches);
}

TEST_F(Exchanges, WithheldRecordsAreSentAsAStarredRecordNumberUnlessTheUserMaySeeThem) {
  const webd::Reply reply = ask("C=DVD&D=4");
  ASSERT_EQ(reply.body.rfind(":1\n", 0), 0u);
  const std::string raw = reply.body.substr(3);
  // The reply must equal the stand-alone placeholder byte for byte, so nothing of the real record
  // is sent along.
  EXPECT_EQ(raw, webd::withheldRecord(webdtest::kWithheld));
  EXPECT_EQ(decode(disc().context(), raw), "001*00000004\n");
  // The fixture gives the staff user the "full" right, which the first user lacks.
  const std::string staff = sample_.login(webdtest::kStaff, webdtest::kStaffPassword);
  const std::string whole = ask("C=DVD&D=4", staff).body.substr(3);
  EXPECT_EQ(decode(disc().context(), whole).rfind("00100000004\n", 0), 0u);
  EXPECT_GT(whole.size(), raw.size());
}

TEST_F(Exchanges, RecordFetchByNumberGivesTheSearchRecord) {
  const SearchReply reply = search(kKappa);
  ASSERT_FALSE(reply.records.empty());
  for (const std::string& record : reply.records) {
    const long number = webd::rawRecordNumber(record);
    // The record follows the status line with its length word, in the same bytes as in the search
    // reply.
    EXPECT_EQ(ask("C=DVD&D=" + std::to_string(number)).body, ":1\n" + record) << number;
  }
  EXPECT_EQ(ask("C=DVD&D=99999999").body, ":0\n");
  EXPECT_EQ(ask("C=DVD&D=0").body, ":0\n");
}

TEST_F(Exchanges, LookupLinesCarryTheLookupNumberASearchReadsBack) {
  const webd::Reply reply = ask("C=DVD&LS=" + formEncode("1,芥川,2"));
  ASSERT_EQ(reply.body.rfind(":3\n", 0), 0u) << reply.body;
  std::vector<std::string> lines;
  for (std::size_t position = reply.body.find('\n') + 1; position < reply.body.size();) {
    const auto end = reply.body.find('\n', position);
    // Without this check a missing newline would make end + 1 wrap round to 0 and the loop would
    // start again from the front.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(reply.body.substr(position, end - position));
    position = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    // In a look-up line, field 1 is the number of postings and field 2 the look-up number.
    const long postings = talvo::csvNumber(line, 1), number = talvo::csvNumber(line, 2);
    ASSERT_GT(number, 0) << line;
    // The author item with the heading's look-up number finds that heading's records.
    const SearchReply found = search("0,,\"芥川$" + std::to_string(number) + "\"");
    EXPECT_EQ(found.matches, postings) << line;
  }
  EXPECT_EQ(ask("C=DVD&LS=" + formEncode("1,存在しない名前,2")).body, ":0\n");
}

TEST_F(Exchanges, NdcReplyIsTheDiscAnswer) {
  const webd::Reply reply = ask("C=DVD&NR=" + formEncode("1,8"));
  // ndcRead replaces the request with its answer in the same buffer, so the buffer has the size of
  // an answer.
  char request[TALVO_NDC_ANSWER_MAX] = "1,8";
  const int lines = talvo::ndcRead(disc().context(), request);
  ASSERT_EQ(lines, 10);
  // The status is the number of lines returned by ndcRead, and the text follows unchanged.
  EXPECT_EQ(reply.body, ":10\n" + std::string(request));
  EXPECT_EQ(ask("C=DVD&NR=" + formEncode("x,8")).body, ":0\n");
}

TEST_F(Exchanges, MalformedBodiesAreRefusedWithStatusZero) {
  for (const char* body : {"", "C=DVD&DS=%zz", "C=DVD", "junk", "C=OPEN,1,2", "C=DVD&D=-1"})
    EXPECT_EQ(ask(body).body, ":0\n") << body;
  // A malformed login gets the text of a refused login instead of status zero.
  EXPECT_EQ(ask("UCHK=x").body, std::string(":MSG\n") + webd::kLoginRefusedText + "\n");
}

}  // namespace
