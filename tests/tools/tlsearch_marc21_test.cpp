// MARC 21 downloads of the whole sample, read back by outside parsers: yaz-marcdump, Perl's
// MARC::Record and xmllint.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "marc21/export_format.h"
#include "tools/tlsearch_fixture.h"

namespace talvo::testing {
namespace {

struct Command {
  int status = -1;
  std::string output;
};

// Runs a shell command in folder; output holds standard output and standard error.
Command shell(const std::string& folder, const std::string& command) {
  Command result;
  std::FILE* pipe = ::popen(("cd '" + folder + "' && " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Reads every record, prints "records N" and each warning MARC::Record gives, and checks
// that the leader says UTF-8 and that a title is present.
const char kPerlReader[] = R"(use strict; use warnings;
use MARC::File::USMARC;
my $file = MARC::File::USMARC->in($ARGV[0]) or die "cannot open";
my $n = 0;
while (my $record = $file->next()) {
  $n++;
  print "warning in record $n: $_\n" for $record->warnings();
  print "record $n: leader/09 is not a\n" unless substr($record->leader(), 9, 1) eq 'a';
  print "record $n: no 245\n" unless $record->field('245');
}
print "warning: $_\n" for $file->warnings();
print "records $n\n";
)";

// The MARC21slim schema where Debian packages would put it; none ships it today.
std::string marcSchema() {
  for (const char* path : {"/usr/share/xml/marc/MARC21slim.xsd", "/usr/share/xml/schema/marc/MARC21slim.xsd",
                           "/usr/share/yaz/etc/MARC21slim.xsd"})
    if (std::filesystem::exists(path)) return path;
  return {};
}

class TlsearchMarc21 : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tool_.ready()) << "missing from the build: " << tool_.missing();
    tool_.configure();
  }
  // Downloads every record of the database selection in the format; returns the hit count.
  long download(const std::string& format) {
    std::vector<std::string> arguments = GetParam();
    for (const char* word : {"--jp", "20000000 29999999", "--count", "1000000", "--download"})
      arguments.push_back(word);
    arguments.push_back("all." + format);
    arguments.push_back("--format");
    arguments.push_back(format);
    const ToolRun run = tool_.run(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    return std::stol(run.output.substr(run.output.find(' ') + 1));
  }

  SearchTool tool_{std::string("TlsearchMarc21.") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_P(TlsearchMarc21, EveryRecordIsReadByOutsideParsers) {
  const long hits = download("iso2709");
  ASSERT_GT(hits, 1000);
  const std::string iso = tool_.readFile("all.iso2709");
  EXPECT_EQ(count(iso, "\x1D"), static_cast<std::size_t>(hits));

  const Command yaz = shell(tool_.folder(), "yaz-marcdump -n all.iso2709");
  EXPECT_EQ(yaz.status, 0);
  EXPECT_EQ(yaz.output, "");  // yaz reports every structural fault it meets

  std::ofstream(tool_.folder() + "/read.pl") << kPerlReader;
  const Command perl = shell(tool_.folder(), "perl read.pl all.iso2709");
  EXPECT_EQ(perl.status, 0) << perl.output.substr(0, 2000);
  EXPECT_EQ(perl.output, "records " + std::to_string(hits) + "\n") << perl.output.substr(0, 2000);

  download("marcxml");
  const Command wellFormed = shell(tool_.folder(), "xmllint --noout all.marcxml");
  EXPECT_EQ(wellFormed.status, 0) << wellFormed.output.substr(0, 2000);
  // yaz reads the XML and writes ISO 2709 that is byte for byte ours.
  const Command converted = shell(tool_.folder(), "yaz-marcdump -i marcxml -o marc all.marcxml > from-xml.iso2709");
  EXPECT_EQ(converted.status, 0) << converted.output.substr(0, 2000);
  EXPECT_TRUE(tool_.readFile("from-xml.iso2709") == iso) << "MARCXML and ISO 2709 downloads differ";
  const std::string schema = marcSchema();
  if (schema.empty()) {
    std::printf("MARC21slim.xsd is not on this machine: the MARCXML was checked for well-formedness only\n");
  } else {
    const Command valid = shell(tool_.folder(), "xmllint --noout --schema '" + schema + "' all.marcxml");
    EXPECT_EQ(valid.status, 0) << valid.output.substr(0, 2000);
  }

  download("mrk");
  const std::string lines = tool_.readFile("all.mrk");
  EXPECT_EQ(count(lines, "=LDR  "), static_cast<std::size_t>(hits));
  EXPECT_EQ(count(lines, "=245  "), static_cast<std::size_t>(hits));
}

// The DVD sample in the newest revision (every field the records hold) and the current
// edition in the default 1981-compatible form.
INSTANTIATE_TEST_SUITE_P(SampleDatabases, TlsearchMarc21,
                         ::testing::Values(std::vector<std::string>{"--data-type", "2009"},
                                           std::vector<std::string>{"--db", "2"}));

// The DVD sample's records (as the builder read them) written as MARC 21 and built again
// with tlmkdisc --input marc21: every search of a table finds as many records as on the
// sample, and TL_Data delivers the same records. (A download is not the source here: TL_Data
// delivers a revision of the stored text, half-width readings for example.)
TEST(TlsearchMarc21RoundTrip, DiscBuiltFromMarc21AnswersLikeTheSample) {
  SearchTool sample("TlsearchMarc21RoundTrip.sample");
  ASSERT_TRUE(sample.ready()) << sample.missing();
  sample.configure();
  const std::string builder = std::string(TALVO_BINARY_DIR) + "/bin/tlmkdisc";
  ASSERT_TRUE(std::filesystem::exists(builder));
  const std::string source = TALVO_SOURCE_DIR;
  for (const char* format : {"iso2709", "marcxml"}) {
    marc21::ExportFormat exportFormat;
    ASSERT_TRUE(marc21::parseExportFormat(format, exportFormat));
    std::ifstream records(source + "/data/sample/dvd.txt", std::ios::binary);
    std::ofstream out(sample.folder() + "/all." + format, std::ios::binary);
    out << marc21::exportStart(exportFormat);
    std::string line, record, bytes, error;
    while (std::getline(records, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) record += line + "\n";
      if (!line.empty() || record.empty()) continue;
      ASSERT_TRUE(marc21::exportRecord(exportFormat, record, bytes, error)) << error;
      out << bytes;
      record.clear();
    }
    if (!record.empty() && marc21::exportRecord(exportFormat, record, bytes, error)) out << bytes;
    out << marc21::exportEnd(exportFormat);
    out.close();
    // The sample's own options (data/sample/CMakeLists.txt).
    const std::string folder = sample.folder() + "/" + format;
    std::filesystem::create_directories(folder);
    const Command build = shell(sample.folder(),
        "'" + builder + "' --quiet --input marc21 --kind TALVODV --output '" + folder + "' --ndc-classes '" + source +
        "/data/ndc/ndc_classes.txt' --table-base 512 --level 3 --format-letter A --format-digit 2 "
        "--standard-numbers 10 --date-index --order-tables --record-file --list-file --names '" + source +
        "/data/sample/dvd.names' all." + format);
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_EQ(build.output, "");  // nothing skipped, nothing left out
    // The same records in the same order: the very files of the sample.
    for (const char* file : {"TALVODV", "TALVODV.hdd", "TALVODV.hdl"}) {
      std::ifstream a(folder + "/" + file, std::ios::binary), b(sampleDirectory() + "/dvd/" + file, std::ios::binary);
      const std::string built((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
      const std::string original((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(!built.empty() && built == original) << format << ": " << file << " differs from the sample's";
    }

    SearchTool rebuilt(std::string("TlsearchMarc21RoundTrip.") + format);
    ASSERT_TRUE(rebuilt.ready());
    std::ofstream(rebuilt.folder() + "/talvodll.ini", std::ios::binary)
        << "[CD-ROM]\r\nTLDVDPath=" << folder << "/TALVODV\r\nTLCDPath=NO\r\n";
    const std::vector<std::vector<std::string>> queries = {
        {"--title", "河童"}, {"--title", "物語"}, {"--title", "カッパ"}, {"--author", "芥川"},
        {"--author", "アクタガワ"}, {"--subject", "日本文学"}, {"--publisher", "筑摩書房"}, {"--ndc", "913"},
        {"--ndc", "K913"}, {"--jp", "20000100 20000999"}, {"--years", "1950-1960"}, {"--keywords", "猫"},
        {"--orig-lang", "eng"}, {"--lang", "jpn", "--title", "夜"}, {"--title", "銀河", "--or", "--author", "宮沢"},
    };
    for (std::vector<std::string> query : queries) {
      for (const char* word : {"--count", "1000000", "--records", "--data-type", "2009"}) query.push_back(word);
      const ToolRun before = sample.run(query);
      const ToolRun after = rebuilt.run(query);
      EXPECT_EQ(after.status, before.status) << query[1] << " " << after.errors;
      ASSERT_FALSE(before.output.empty()) << query[1] << " " << before.errors;
      EXPECT_EQ(outputLines(after.output).front(), outputLines(before.output).front()) << format << " " << query[1];
      EXPECT_TRUE(after.output == before.output) << format << " " << query[1] << ": the records differ";
    }
  }
}

TEST(TlsearchMarc21Options, UnknownFormatIsRefused) {
  SearchTool tool("TlsearchMarc21Options.UnknownFormatIsRefused");
  ASSERT_TRUE(tool.ready()) << tool.missing();
  tool.configure();
  const ToolRun run = tool.run({"--title", "猫", "--download", "x", "--format", "marc"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--format must be tagged, iso2709, marcxml or mrk"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace talvo::testing
