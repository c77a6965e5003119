// Download writing: range, selection, CR LF records, summary lines, opening and settings.
#include "app/logic/download_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library_fake_fixture.h"
#include "platform/data_protection.h"

namespace {

// The value follows the three-digit tag directly, so recordText(2) is "0012\n251$A書名2\n": field
// 001 holding 2, then a title. Lines end in a bare LF here, which lets the tests see the writer
// add the carriage returns.
std::string recordText(int n) { return "001" + std::to_string(n) + "\n251$A書名" + std::to_string(n) + "\n"; }

// The source is asked by zero-based index while records are numbered from one, so index 1 yields
// recordText(2). An index goes into asked before the failure check, so a refused fetch is listed
// as well. Only the pointer is captured: the vector must outlive the returned source.
app::DownloadSource recordSource(std::vector<int>* asked = nullptr) {
  return [asked](int n, std::string& text) {
    if (asked) asked->push_back(n);
    if (n == 4) return false;  // hit 5 cannot be fetched
    text = recordText(n + 1);
    return true;
  };
}

// Runs one job into a fresh out.txt and returns the file's bytes, with the writer's return value
// in count. The file is closed before it is read back, since buffered output may not have reached
// it earlier.
std::string written(const app::DownloadJob& job, int* count, const app::DownloadSource& source = recordSource()) {
  std::string path = app_test::scratchFolder("download") + "out.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  *count = app::writeDownload(file, job, source);
  std::fclose(file);
  return app_test::fileContent(path);
}

// Binary mode keeps the line ends exactly as given, so a later comparison sees the same bytes on
// every platform.
void writeText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Expects text with bare LF ends. A CR LF already present would become CR CR LF, so expected texts
// are built with LF and converted once.
std::string crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// With 20 hits, "10" to "3" is turned round to 3-10, while 0 and 21 fall just outside the limits.
// An empty text, trailing letters and a number too large for a 32-bit int are refused as well.
// first and last of the refused rows are placeholders that are not compared.
TEST(DownloadRangeTest, NumbersFromOneToTheHitCountInEitherOrder) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
    int first, last;
  } cases[] = {{"3", "10", true, 3, 10}, {"10", "3", true, 3, 10}, {"7", "7", true, 7, 7},
               {"0", "5", false, 0, 0},  {"1", "21", false, 0, 0}, {"", "5", false, 0, 0},
               {"2x", "5", false, 0, 0}, {"99999999999", "5", false, 0, 0}};
  for (const Case& c : cases) {
    app::HitRange range;
    EXPECT_EQ(app::parseHitRange(c.from, c.to, 20, range), c.ok) << c.from << "-" << c.to;
    if (c.ok) {
      EXPECT_TRUE(range.first == c.first && range.last == c.last) << c.from << "-" << c.to;
    }
  }
}

TEST(DownloadWriteTest, WritesTheRangeAsCrLfRecordsSeparatedByAnEmptyLine) {
  app::DownloadJob job;
  job.range = {2, 3};
  job.hits = 10;
  int count = 0;
  // The empty line follows the last record too, so it ends a record rather than standing only
  // between two.
  EXPECT_EQ(written(job, &count), crlf(recordText(2) + "\n" + recordText(3) + "\n"));
  EXPECT_EQ(count, 2);
  // A record already ending lines with CR LF is not given a second carriage return.
  job.range = {1, 1};
  std::string out = written(job, &count, [](int, std::string& text) {
    text = "001X\r\n";
    return true;
  });
  EXPECT_EQ(out, "001X\r\n\r\n");
}

TEST(DownloadWriteTest, SelectionWritesOnlySelectedHitsAndUnfetchableRecordsCountEmpty) {
  std::vector<unsigned char> selection(10, 0);
  // Selection bytes are indexed from zero: 1, 4 and 8 mark hits 2, 5 and 9.
  selection[1] = selection[4] = selection[8] = 0xFF;
  app::DownloadJob job;
  job.range = {1, 10};
  job.hits = 10;
  job.selection = selection.data();
  std::vector<int> asked;
  int count = 0;
  // Hit 5 is selected but its fetch fails, so it leaves just its empty line between records 2 and
  // 9 and still counts, giving 3.
  EXPECT_EQ(written(job, &count, recordSource(&asked)), crlf(recordText(2) + "\n" + "\n" + recordText(9) + "\n"));
  EXPECT_EQ(count, 3);
  // Unselected hits are not fetched at all, and the failing index 4 is asked for once.
  EXPECT_EQ(asked, (std::vector<int>{1, 4, 8}));
}

// The number is padded to eight digits, so 001 with 12345 gives 00012345. A 050 ahead of the title
// wins over 001, and a missing or non-numeric number gives eight zeros. The tab stays even when
// there is no title.
TEST(DownloadSummaryTest, NumberFrom001Or050AndTitleUpToTheNextSubfield) {
  struct Case {
    const char* record;
    const char* line;
  } cases[] = {
      {"00112345\n251$A河童$B他\n", "00012345\t河童"},
      {"00119990001\n050$A20240007\n251$AT\n", "20240007\tT"},
      {"251$Aタイトル\n", "00000000\tタイトル"},
      {"0011\n", "00000001\t"},
      {"001X\n251$A\x95\x5c\x8e\xa6$B\n050$A77\n", "00000000\t\x95\x5c\x8e\xa6"},  // 表示; 050 after 251 unread
  };
  for (const Case& c : cases) EXPECT_EQ(app::summaryLine(c.record), c.line) << c.record;
  // The two-byte character would end the title at byte 128. It is dropped whole, so the cut does
  // not leave half a character behind.
  std::string longTitle = "251$A" + std::string(126, 'x') + "漢\n";
  EXPECT_EQ(app::summaryLine(longTitle.c_str()), "00000000\t" + std::string(126, 'x'));
}

// Summary lines follow each other directly, without the empty line that ends a full record.
TEST(DownloadSummaryTest, SummaryModeWritesOneLinePerRecord) {
  app::DownloadJob job;
  job.range = {1, 2};
  job.hits = 2;
  job.summary = true;
  int count = 0;
  EXPECT_EQ(written(job, &count), "00000001\t書名1\r\n00000002\t書名2\r\n");
}

TEST(DownloadSummaryTest, AccountMatchesInUpperCaseAndAProtectedPasswordIsOpened) {
  std::string folder = app_test::scratchFolder("summary-account");
  std::string appIni = folder + "talvo.ini", libraryIni = folder + "talvodll.ini";
  std::string sealed = platform::protectSecret("KOBELI");
  ASSERT_FALSE(sealed.empty());
  std::FILE* file = std::fopen(appIni.c_str(), "wb");
  // The reference password is stored sealed, whereas the library's own file holds it in plain
  // lower case. The match below therefore depends on both the opening and the change of case.
  std::fprintf(file, "[DownLoad]\r\nSummaryUser=57318462\r\nSummaryPass=%s\r\n", sealed.c_str());
  std::fclose(file);
  file = std::fopen(libraryIni.c_str(), "wb");
  std::fprintf(file, "[uInfo]\r\nuser=57318462\r\npass=kobeli\r\n");
  std::fclose(file);
  app::SummaryAccount reference = app::loadReferenceAccount(appIni.c_str());
  EXPECT_EQ(reference.password, "KOBELI");
  app::SummaryAccount configured = app::loadConfiguredAccount(libraryIni.c_str());
  EXPECT_TRUE(app::summaryAccountMatches(reference, configured));
  // One part differs at a time. The user number is put back before the password changes, so the
  // second refusal can only come from the password.
  configured.user = 57318463;
  EXPECT_FALSE(app::summaryAccountMatches(reference, configured));
  configured.user = 57318462;
  configured.password = "KOBELJ";
  EXPECT_FALSE(app::summaryAccountMatches(reference, configured));
  // Without a reference account nothing matches, not even an empty configured one.
  EXPECT_FALSE(app::summaryAccountMatches(app::SummaryAccount{}, app::SummaryAccount{}));

  // The first answer is kept: the second callback would say false, but it is not run, so decide
  // still returns true and asked stays at 1.
  app::SummaryModeDecision decision;
  int asked = 0;
  EXPECT_TRUE(decision.decide([&] { return ++asked, true; }));
  EXPECT_TRUE(decision.decide([&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
}

TEST(DownloadFileTest, OpensAppendingOrEmptyingAndTellsAReadOnlyFileApart) {
  std::string folder = app_test::scratchFolder("download-open");
  std::string path = folder + "data.dat";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("old\r\n", file);
  std::fclose(file);
  EXPECT_EQ(app::openDownloadFile(path, true, file), app::DownloadOpen::Opened);
  std::fputs("new\r\n", file);
  std::fclose(file);
  EXPECT_EQ(app_test::fileContent(path), "old\r\nnew\r\n");
  // Opening without append empties the file at once, even though nothing is written before it is
  // closed.
  EXPECT_EQ(app::openDownloadFile(path, false, file), app::DownloadOpen::Opened);
  std::fclose(file);
  EXPECT_EQ(app_test::fileContent(path), "");
  // A missing folder is not created; the open fails instead.
  EXPECT_EQ(app::openDownloadFile(folder + "missing/x.dat", false, file), app::DownloadOpen::OpenFailed);

  // The file exists by now, so the refusal comes from its mode and is reported apart from
  // OpenFailed.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(app::openDownloadFile(path, true, file), app::DownloadOpen::NotWritable);
  EXPECT_EQ(file, nullptr);
}

TEST(DownloadSettingsTest, DefaultsAndRoundTrip) {
  std::string ini = app_test::scratchFolder("download-settings") + "talvo.ini";
  // The ini file does not exist yet, so these values are the built-in defaults.
  app::DownloadSettings settings = app::loadDownloadSettings(ini.c_str());
  EXPECT_EQ(settings.fileName, "data.dat");
  EXPECT_FALSE(settings.append);
  EXPECT_EQ(settings.format, marc21::ExportFormat::Tagged);
  settings.fileName = "C:\\out\\records.txt";
  settings.append = true;
  settings.format = marc21::ExportFormat::Iso2709;
  app::saveDownloadSettings(settings, ini.c_str());
  EXPECT_NE(app_test::fileContent(ini).find("WriteMode=1"), std::string::npos);
  EXPECT_NE(app_test::fileContent(ini).find("Format=iso2709"), std::string::npos);
  app::DownloadSettings read = app::loadDownloadSettings(ini.c_str());
  EXPECT_EQ(read.fileName, settings.fileName);
  EXPECT_TRUE(read.append);
  EXPECT_EQ(read.format, marc21::ExportFormat::Iso2709);
  // Replaces the whole file; an unknown format name falls back to Tagged.
  writeText(ini, "[DownLoad]\r\nFormat=marc\r\n");
  EXPECT_EQ(app::loadDownloadSettings(ini.c_str()).format, marc21::ExportFormat::Tagged);
}

// MARC 21 downloads hold what the exchange writers make of each record (tlsearch writes the
// same); a record that cannot be fetched is left out and counted as refused.
TEST(DownloadMarc21Test, RecordsGoThroughTheCrosswalkAndUnfetchableOnesAreLeftOut) {
  for (marc21::ExportFormat format :
       {marc21::ExportFormat::Iso2709, marc21::ExportFormat::MarcXml, marc21::ExportFormat::Mnemonic}) {
    app::DownloadJob job;
    job.hits = 6;
    // The range spans hit 5, which cannot be fetched, so the expected text is built from records
    // 3, 4 and 6.
    job.range = {3, 6};
    job.format = format;
    job.summary = true;  // applies to the tagged text only
    std::string expected = marc21::exportStart(format), out, error;
    for (int n : {3, 4, 6}) {
      ASSERT_TRUE(marc21::exportRecord(format, recordText(n), out, error));
      expected += out;
    }
    expected += marc21::exportEnd(format);
    std::string path = app_test::scratchFolder("download-marc21") + "out";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    int refused = 0;
    // Unlike the tagged text, where a failed fetch still counts as an empty record, the return
    // value covers only the records written; the failure goes to refused.
    EXPECT_EQ(app::writeDownload(file, job, recordSource(), &refused), 3);
    std::fclose(file);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(app_test::fileContent(path) == expected) << marc21::exportFormatName(format);
  }
}

// Appending MARCXML puts the records inside the file's collection; a file that does not end
// with a collection is not touched.
TEST(DownloadMarc21Test, MarcXmlIsAppendedInsideTheCollection) {
  const std::string folder = app_test::scratchFolder("download-marcxml");
  const std::string path = folder + "records.xml";
  app::DownloadJob job;
  job.hits = 3;
  job.range = {1, 2};
  job.format = marc21::ExportFormat::MarcXml;
  // The order matters: the first pass creates the collection that the second one extends. Opening
  // sets job.insideCollection, which writeDownload then reads, so each write needs its own open
  // first.
  for (bool append : {false, true}) {
    std::FILE* file = nullptr;
    ASSERT_EQ(app::openDownloadFile(path, append, job.format, file, job.insideCollection), app::DownloadOpen::Opened);
    EXPECT_EQ(job.insideCollection, append);
    EXPECT_EQ(app::writeDownload(file, job, recordSource()), 2);
    std::fclose(file);
  }
  const std::string both = app_test::fileContent(path);
  // Two downloads must read like a single one: one start, records 1, 2, 1, 2, and one end, with no
  // closing or second opening part in between.
  std::string once = marc21::exportStart(job.format), out, error;
  for (int n : {1, 2, 1, 2}) {
    marc21::exportRecord(job.format, recordText(n), out, error);
    once += out;
  }
  EXPECT_TRUE(both == once + marc21::exportEnd(job.format)) << both;

  writeText(folder + "notes.xml", "<notes></notes>\n");
  std::FILE* file = nullptr;
  // The refusal comes at opening, before anything is written: no handle is returned and the file
  // keeps its bytes.
  EXPECT_EQ(app::openDownloadFile(folder + "notes.xml", true, job.format, file, job.insideCollection),
            app::DownloadOpen::NotACollection);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(app_test::fileContent(folder + "notes.xml"), "<notes></notes>\n");
}

}  // namespace
