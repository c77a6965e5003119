// MARC 21 bulk data into a disc: faulty records are named by number and byte offset and
// skipped while the rest builds; the test records a Debian package ships build and are found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/search_command.h"
#include "engine/search_state.h"
#include "frame/context.h"
#include "marc21/crosswalk.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_writer.h"
#include "mkdisc/built_search_fixture.h"
#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/marc21_input.h"

namespace {

using mkdisc_test::request;

// Each test writes a small input file of MARC records, builds a disc from it and checks three
// results: the outcome in Built, the messages the reader reported, and the hit counts of searches
// on the finished disc. The build and hits helpers carry that path, with Built passing the disc's
// path from one to the other. Inputs come from tagged text turned into ISO 2709 or MARCXML and are
// then damaged by byte position or text replacement, so the expected offsets can be computed from
// the sizes of the pieces.
struct Built {
  bool ok = false;
  long records = 0;
  std::vector<std::string> messages;
  std::string error;
  std::string path;
};

// Runs one whole build into its own scratch folder, so the name must differ between builds whose
// discs have to coexist. The reader's callback appends to built.messages while buildDatabase pulls
// the records. A record-level fault therefore lands in messages, while a fault that stops the
// build sets ok to false and fills error. The path is filled in either way and means something
// only when ok is true.
Built build(const std::string& name, const std::string& input) {
  Built built;
  mkdisc::BuildOptions options;
  options.outputDirectory = mkdisc_test::scratchFolder("Marc21Out-" + name);
  options.kind = "TALVOCR";
  options.wordDictionary.clear();
  mkdisc::Marc21FileReader reader(input, [&](const std::string& message) { built.messages.push_back(message); });
  mkdisc::BuildSummary summary;
  built.ok = mkdisc::buildDatabase(options, reader, built.error, &summary);
  built.records = summary.records;
  built.path = mkdisc::mainDataPath(options);
  return built;
}

// Returns -1 when the disc cannot be opened and 0 when the search command gives no positive
// result, so a disc that fails to open is not mistaken for a search without hits.
int hits(const Built& built, const std::string& text) {
  mkdisc_test::OpenedDatabase opened;
  if (!mkdisc_test::openDatabase(opened, built.path)) return -1;
  if (talvo::searchCommand(*opened.ctx, text.c_str()) <= 0) return 0;
  return talvo::keptHitCount(opened.ctx->search);
}

// A failed conversion marks the test as failed but still returns whatever bytes were written, so
// the caller carries on.
std::string iso(const std::string& tagged) {
  std::string bytes, error;
  EXPECT_TRUE(marc21::writeIso2709(marc21::crosswalk(tagged), bytes, error)) << error;
  return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The three titles share no word, so one search tells which record reached the disc. The crosswalk
// turns 251 $A into 245 $a, which is why the MARCXML cases below look for tag 245.
const std::string kFirst = "00100000001\n251$ACats\n";
const std::string kMiddle = "00100000002\n251$ADogs\n";
const std::string kLast = "00100000003\n251$ABirds\n";

// The second of three records is spoilt; the message names it and the other two build.
TEST(Marc21Input, FaultyIso2709RecordsAreNamedAndSkipped) {
  // The spoil function takes the sound record by value and returns the damaged bytes; message is a
  // fragment that the report has to contain.
  struct Case {
    const char* name;
    std::function<std::string(std::string)> spoil;
    const char* message;
  };
  // Positions follow the ISO 2709 layout: a 24-byte leader, then 12-byte directory entries of tag
  // (3), length (4) and start (5). 24 + 12 + 5 = 41 is thus a length digit of the second entry,
  // and 24 + 12 + 7 = 43 is where its start begins. Leader bytes 0 to 4 hold the record length and
  // byte 9 the character coding. At the end, size - 1 is the record terminator and size - 2 the
  // last field terminator. The "noleader" literal is split because \x1F would otherwise swallow
  // the hex digits "aD" that follow.
  const Case cases[] = {
      {"utf8", [](std::string r) { r[r.size() - 4] = '\xFF'; return r; }, "not valid UTF-8"},
      {"directory", [](std::string r) { r[24 + 12 + 5] = 'x'; return r; }, "the length or start is not decimal"},
      {"outside", [](std::string r) { r.replace(24 + 12 + 7, 5, "09000"); return r; }, "outside the data area"},
      {"length", [](std::string r) { r[3] = static_cast<char>(r[3] + 1); return r; }, "is not the record's"},
      {"noleader", [](std::string) { return std::string("245  \x1F" "aDogs\x1E\x1D"); }, "shorter than a leader"},
      {"marc8", [](std::string r) { r[9] = ' '; return r; }, "MARC-8"},
      {"terminator", [](std::string r) { r[r.size() - 2] = 'x'; return r; }, "does not end with a field terminator"},
  };
  for (const Case& c : cases) {
    const std::string first = iso(kFirst);
    std::string middle = iso("00100000002\n251$ADogs\xE9\x80\x9A\n");
    if (std::string(c.name) == "marc8") middle = iso("00100000002\n251$A\x8C\xA2\n");  // 犬, beyond ASCII
    const std::string folder = mkdisc_test::scratchFolder(std::string("Marc21In-") + c.name);
    mkdisc_test::writeFile(folder + "/in.mrc", first + c.spoil(middle) + iso(kLast));
    const Built built = build(c.name, folder + "/in.mrc");
    ASSERT_TRUE(built.ok) << c.name << ": " << built.error;
    // Two records prove that the reader found the start of the third one again after the damage,
    // even where the second one's length was false.
    EXPECT_EQ(built.records, 2) << c.name;
    ASSERT_EQ(built.messages.size(), 1u) << c.name << "\n" << joined(built.messages);
    const std::string& message = built.messages[0];
    // Offsets count from zero, so the second record starts at exactly the size of the first.
    EXPECT_NE(message.find("in.mrc: record 2 at byte " + std::to_string(first.size()) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find("skipped"), std::string::npos) << message;
    EXPECT_EQ(hits(built, request({{1, "Cats"}})), 1) << c.name;
    EXPECT_EQ(hits(built, request({{1, "Birds"}})), 1) << c.name;
  }
}

// The line break between the first two records belongs to neither, hence the + 2 in both expected
// offsets. Cutting nine bytes off the last record removes its terminators and leaves the leader
// announcing more bytes than the file has. Only the first record is left to build.
TEST(Marc21Input, TruncatedLastRecordAndRecordsWithoutControlNumber) {
  const std::string folder = mkdisc_test::scratchFolder("Marc21In-truncated");
  const std::string first = iso(kFirst);
  const std::string unnumbered = iso("251$ANo number\n");
  const std::string last = iso(kLast);
  mkdisc_test::writeFile(folder + "/in.mrc", first + "\r\n" + unnumbered + last.substr(0, last.size() - 9));
  const Built built = build("truncated", folder + "/in.mrc");
  ASSERT_TRUE(built.ok) << built.error;
  EXPECT_EQ(built.records, 1);
  const std::string messages = joined(built.messages);
  EXPECT_NE(messages.find("record 2 at byte " + std::to_string(first.size() + 2) + ": the record has no 001"),
            std::string::npos) << messages;
  EXPECT_NE(messages.find("record 3 at byte " + std::to_string(first.size() + 2 + unnumbered.size()) +
                          ": the leader's record length"),
            std::string::npos) << messages;
}

TEST(Marc21Input, FaultyMarcXmlRecordsAreNamedAndSkipped) {
  auto xmlRecord = [](const std::string& tagged) { return marc21::marcXmlRecord(marc21::crosswalk(tagged)); };
  struct Case {
    const char* name;
    std::function<std::string(std::string)> spoil;
    const char* message;
  };
  // Replaces the first occurrence only. When the text is not found the record stays sound, and the
  // case then fails on the record count, with 3 built where 2 are expected.
  auto replaced = [](std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
  };
  // The leader element is 8 + 24 + 9 = 41 characters with its tags. \xC3 opens a two-byte UTF-8
  // sequence that "(" cannot continue. &nbsp; is not among the five entities XML predefines, so
  // without a declaration it has no meaning.
  const Case cases[] = {
      {"noleader", [&](std::string r) { return replaced(r, r.substr(r.find("<leader>"), 41), ""); }, "no leader"},
      {"utf8", [&](std::string r) { return replaced(r, "Dogs", "Do\xC3(s"); }, "not valid UTF-8"},
      {"element", [&](std::string r) { return replaced(r, "<subfield code=\"a\">Dogs", "<title>Dogs</title><subfield code=\"a\">"); }, "<title>"},
      {"entity", [&](std::string r) { return replaced(r, "Dogs", "&nbsp;Dogs"); }, "&nbsp;"},
      {"unclosed", [&](std::string r) { return replaced(r, "</datafield>", ""); }, "not closed"},
      {"tag", [&](std::string r) { return replaced(r, "tag=\"245\"", "tag=\"24\""); }, "three-character tag"},
  };
  for (const Case& c : cases) {
    const std::string start = marc21::marcXmlStart() + xmlRecord(kFirst);
    const std::string folder = mkdisc_test::scratchFolder(std::string("Marc21In-xml-") + c.name);
    const std::string middle = c.spoil(xmlRecord(kMiddle));
    mkdisc_test::writeFile(folder + "/in.xml", start + middle + xmlRecord(kLast) + marc21::marcXmlEnd());
    const Built built = build(std::string("xml-") + c.name, folder + "/in.xml");
    ASSERT_TRUE(built.ok) << c.name << ": " << built.error;
    EXPECT_EQ(built.records, 2) << c.name;
    ASSERT_EQ(built.messages.size(), 1u) << c.name << "\n" << joined(built.messages);
    const std::string& message = built.messages[0];
    // The expected offset is that of the "<" of the record element, so anything the writer puts
    // before the element, such as indentation, is counted in.
    const std::size_t offset = start.size() + middle.find("<record");
    EXPECT_NE(message.find("in.xml: record 2 at byte " + std::to_string(offset) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(hits(built, request({{1, "Birds"}})), 1) << c.name;
  }
  // Markup that would change what the document means stops the file, with its offset.
  const std::string folder = mkdisc_test::scratchFolder("Marc21In-xml-doctype");
  // The XML declaration takes 21 bytes and the line break one, which puts the document type
  // declaration at byte 22. This fault belongs to no record, so it is expected in error and not
  // among the messages.
  mkdisc_test::writeFile(folder + "/in.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"b\">]>\n<collection/>");
  const Built built = build("xml-doctype", folder + "/in.xml");
  EXPECT_FALSE(built.ok);
  EXPECT_NE(built.error.find("in.xml: byte 22: a document type declaration"), std::string::npos) << built.error;
}

// Debian's libmarc-perl ships a file of US MARC records from a public library catalogue;
// yaz-marcdump turns it into MARCXML, so both readers meet a writer other than ours.
TEST(Marc21Input, RecordsFromADebianPackageBuildASearchableDisc) {
  const std::string shipped = "/usr/share/doc/libmarc-perl/examples/specials.001";
  if (!mkdisc_test::fileExists(shipped)) GTEST_SKIP() << shipped << " is missing (Debian package libmarc-perl)";
  const std::string folder = mkdisc_test::scratchFolder("Marc21In-debian");
  // Needs yaz-marcdump as well as the package's file; any exit status but 0 ends the test here.
  ASSERT_EQ(std::system(("yaz-marcdump -o marcxml '" + shipped + "' > '" + folder + "/specials.xml'").c_str()), 0);
  // Both forms of the same records must give the same counts and hits, so one set of expectations
  // serves for the two readers.
  for (const std::string& input : {shipped, folder + "/specials.xml"}) {
    const Built built = build(input == shipped ? "debian-iso" : "debian-xml", input);
    ASSERT_TRUE(built.ok) << built.error;
    // 14 records; seven carry no 001 control number, which a disc record needs.
    EXPECT_EQ(built.records, 7) << input;
    const std::string messages = joined(built.messages);
    // One message for each skipped record: 7 built and 7 reported account for all 14.
    EXPECT_EQ(built.messages.size(), 7u) << messages;
    EXPECT_NE(messages.find(": record 2 at byte "), std::string::npos) << messages;
    EXPECT_NE(messages.find("no 001 control number"), std::string::npos) << messages;
    EXPECT_EQ(hits(built, request({{1, "Jefferson"}})), 1) << input;       // 245 $a
    EXPECT_EQ(hits(built, request({{2, "Adams, Henry"}})), 1) << input;    // 100 $a
    EXPECT_GE(hits(built, request({{1, "United States"}})), 1) << input;
  }
}

}  // namespace
