// Tests of the configuration: defaults, the moments keys are read again, TL_GetEnv/TL_SetEnv
// semantics and the web password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/config.h"
#include "frame/context.h"
#include "shared/csv_codec.h"
#include "frame_fixture.h"
#include "platform/data_protection.h"

namespace {

using talvo::Context;

// Each test gets a fresh fixture, with a scratch directory named after the test and a new context,
// so tests do not see each other's values. Within one test, repeated load() calls share context_,
// and several tests rely on that to show that an old value is replaced.
class Configuration : public ::testing::Test {
 protected:
  Configuration() : directory_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    // The variable belongs to the whole process; the final 1 overwrites what the previous test
    // left. path() ends in a separator, so "keys" needs none.
    setenv("TALVO_KEY_DIR", (directory_.path() + "keys").c_str(), 1);
  }
  // The file has to be written before loadConfiguration reads it. The web settings in config.web
  // are not filled here; a test that checks them calls readWebSettings afterwards.
  void load(const std::string& ini) {
    directory_.writeIni(ini);
    directory_.prepare(context_);
    talvo::loadConfiguration(context_);
  }
  // Runs TL_GetEnv on a copy of request in a roomy buffer; returns the result and the buffer.
  std::pair<int, std::string> getEnv(const std::string& request) {
    std::string buffer = request;
    // The answer is written into the request buffer itself, so it needs room beyond the request.
    // The zero fill keeps the text terminated, and the returned string ends at the first zero.
    buffer.resize(2048, '\0');
    int result = talvo::getEnvironmentValue(context_, buffer.data());
    return {result, std::string(buffer.c_str())};
  }
  int setEnv(const std::string& request) { return talvo::setEnvironmentValue(context_, request.c_str()); }

  frametest::LibraryDirectory directory_;
  Context context_;
};

TEST_F(Configuration, MissingFileGivesEveryDefault) {
  // Calls the steps of load() by hand, without writeIni, so that there is no talvodll.ini to read.
  directory_.prepare(context_);
  talvo::loadConfiguration(context_);
  talvo::readWebSettings(context_);
  const talvo::Config& c = context_.config;
  EXPECT_EQ(c.list, "");
  EXPECT_EQ(c.listDvd, "");
  EXPECT_EQ(context_.frame.temporaryFilePath, directory_.file("talvodll.tmp"));
  EXPECT_EQ(c.debugFile, "");
  EXPECT_EQ(c.listFlag, 1);
  EXPECT_EQ(c.crlf, 0);
  EXPECT_EQ(c.ndlGai, 99);
  EXPECT_EQ(c.jp1998, 0);
  EXPECT_EQ(c.dataType, 1981);
  EXPECT_EQ(c.ndcTable, "TLNDC");
  EXPECT_EQ(c.isbn13, 0);
  // Joining the three paths checks in one line that all of them are empty.
  EXPECT_EQ(c.dvdPath + c.cdPath + c.pelkoPath, "");
  EXPECT_EQ(c.user, 0);
  // The AtLoad values default to 0, while web.mode, filled from the same group by readWebSettings,
  // defaults to 1 below.
  EXPECT_EQ(c.webModeAtLoad, 0);
  EXPECT_EQ(c.webMaxAtLoad, 0);
  EXPECT_EQ(context_.web.state().login.password, "");
  EXPECT_EQ(c.web.mode, 1);
  EXPECT_EQ(c.web.pageSize, 0);
  EXPECT_EQ(c.web.showMessages, 0);
  EXPECT_EQ(c.web.requestLog, 0);
  EXPECT_EQ(c.web.asynchronous, 1);
  EXPECT_EQ(c.web.proxy, "REG");
  EXPECT_EQ(c.web.port, "80");
  EXPECT_EQ(c.web.host, talvo::kDefaultWebHost);
  EXPECT_EQ(c.web.search, "talvo2");
}

TEST_F(Configuration, ValuesComeFromTheFile) {
  load("[Edit]\r\nList=1,2,3\r\nListDVD=4,5\r\nFilename=/tmp/x/work.tmp\r\nDebugFile=debug.txt\r\nListFlag=0\r\n"
       "[Env]\r\nCRLF=1\r\nNDLGAI=3\r\nJP1998=1\r\nDataType=2009\r\nNDCTBL=NDC9\r\nISBN13=d\r\n"
       "[CD-ROM]\r\nTLDVDPath=Q:\\TALVODV\r\nTLCDPath=NO\r\nPKCDPath=R:\\PELKO\r\n"
       "[iNet]\r\nMode=2\r\nMax=250\r\nhost=example.org\r\nport=SSL\r\nproxy=\"NO\"\r\n");
  // A reference, not a copy: the web checks at the end see what readWebSettings fills in later.
  const talvo::Config& c = context_.config;
  EXPECT_EQ(c.list, "1,2,3");
  EXPECT_EQ(c.listDvd, "4,5");
  EXPECT_EQ(context_.frame.temporaryFilePath, "/tmp/x/work.tmp");
  EXPECT_EQ(c.debugFile, "debug.txt");
  EXPECT_EQ(c.listFlag, 0);
  EXPECT_EQ(c.crlf, 1);
  EXPECT_EQ(c.ndlGai, 3);
  EXPECT_EQ(c.jp1998, 1);
  EXPECT_EQ(c.dataType, 2009);
  EXPECT_EQ(c.ndcTable, "NDC9");
  // The file has a lower-case d; the letter is stored in upper case.
  EXPECT_EQ(c.isbn13, 'D');
  EXPECT_EQ(c.dvdPath, "Q:\\TALVODV");
  EXPECT_EQ(c.cdPath, "NO");
  EXPECT_EQ(c.pelkoPath, "R:\\PELKO");
  EXPECT_EQ(c.webModeAtLoad, 2);
  EXPECT_EQ(c.webMaxAtLoad, 250);
  talvo::readWebSettings(context_);
  EXPECT_EQ(c.web.mode, 2);
  EXPECT_EQ(c.web.pageSize, 250);
  // There is no Msg key in the file; a Max other than 0 turns the messages on.
  EXPECT_EQ(c.web.showMessages, 1);
  EXPECT_EQ(c.web.host, "example.org");
  EXPECT_EQ(c.web.port, "SSL");
  // The quotation marks around the value in the file are not part of it.
  EXPECT_EQ(c.web.proxy, "NO");
}

// A number is read as far as its digits go: " 2002x" gives 2002, leading blank and trailing letter
// ignored. With no digits at all, as in "abc" or an empty value, the default applies. A minus sign
// is accepted.
TEST_F(Configuration, NonNumericIntegersGiveTheDefault) {
  load("[Edit]\nListFlag=abc\n[Env]\nNDLGAI=\nDataType= 2002x\nCRLF=-1\n[uInfo]\nuser=99999999999\n");
  EXPECT_EQ(context_.config.listFlag, 1);
  EXPECT_EQ(context_.config.ndlGai, 99);
  EXPECT_EQ(context_.config.dataType, 2002);
  EXPECT_EQ(context_.config.crlf, -1);
  // 99999999999 does not fit a signed 32-bit number and stops at the largest one instead of
  // wrapping round.
  EXPECT_EQ(context_.config.user, 2147483647L);
}

TEST_F(Configuration, Isbn13UsesOneLetterFromCToY) {
  const struct {
    const char* value;
    char expected;
  } cases[] = {{"c", 'C'}, {"Y", 'Y'}, {"Z", 0}, {"B", 0}, {"cx", 'C'}, {"", 0}, {"1", 0}};
  // The same context is loaded again for each case, so "Z" after "Y" also shows that a refused
  // letter resets the value to 0 and does not leave the old one. Of "cx" the first letter counts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    load(std::string("[Env]\nISBN13=") + c.value + "\n");
    EXPECT_EQ(context_.config.isbn13, c.expected);
  }
}

// Max values 100, 200, 250 and 500 are kept as the page size. Other tested values below 1000, such
// as 300 and 999, become 100, while 1000 and 5000 give 0, the same as Max=0. Messages follow
// whether Max is 0, unless Msg is given, which then decides.
TEST_F(Configuration, WebPagingRule) {
  const struct {
    const char* keys;
    int pageSize;
    int showMessages;
  } cases[] = {
      {"Max=0", 0, 0},     {"Max=100", 100, 1},  {"Max=200", 200, 1},  {"Max=250", 250, 1},
      {"Max=500", 500, 1}, {"Max=300", 100, 1},  {"Max=999", 100, 1},  {"Max=1000", 0, 1},
      {"Max=5000", 0, 1},  {"Max=300\nMsg=0", 100, 0}, {"Max=0\nMsg=1", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new context for each case, so no setting of the case before can show through.
    Context fresh;
    directory_.writeIni(std::string("[iNet]\n") + c.keys + "\n");
    directory_.prepare(fresh);
    talvo::loadConfiguration(fresh);
    talvo::readWebSettings(fresh);
    EXPECT_EQ(fresh.config.web.pageSize, c.pageSize);
    EXPECT_EQ(fresh.config.web.showMessages, c.showMessages);
  }
}

TEST_F(Configuration, UserNumberCheck) {
  const struct {
    long user;
    bool readsPassword;
  } cases[] = {{0, false}, {1, true}, {12345678, true}, {123456789, true}, {1234567890, false}};
  for (const auto& c : cases) EXPECT_EQ(talvo::userNumberReadsPassword(c.user), c.readsPassword) << c.user;

  load("[uInfo]\nuser=123456789\npass=secret\n");
  EXPECT_EQ(context_.config.user, 123456789);
  EXPECT_EQ(context_.web.state().login.password, "secret");
  // Same context as before: the password "secret" from the previous load must be cleared, not just
  // left unread.
  load("[uInfo]\nuser=1234567890\npass=secret\n");
  EXPECT_EQ(context_.config.user, 1234567890);
  EXPECT_EQ(context_.web.state().login.password, "");
  load("[uInfo]\nuser=0\npass=secret\n");
  EXPECT_EQ(context_.web.state().login.password, "");
}

TEST_F(Configuration, PasswordProtectedOrPlain) {
  std::string stored = platform::protectSecret("s3cret-word");
  // rfind with position 0 can match only at the start, so this is a prefix test. The marker is
  // what tells a protected value from a plain one in the file.
  ASSERT_EQ(stored.rfind(platform::kProtectedMarker, 0), 0u);
  load("[uInfo]\nuser=42\npass=" + stored + "\n");
  EXPECT_EQ(context_.web.state().login.password, "s3cret-word");

  load("[uInfo]\nuser=42\npass=plainword\n");
  EXPECT_EQ(context_.web.state().login.password, "plainword");

  // Twenty letters in the file; the first fourteen, a to n, remain.
  load("[uInfo]\nuser=42\npass=abcdefghijklmnopqrst\n");
  EXPECT_EQ(context_.web.state().login.password, "abcdefghijklmn");  // at most 14 characters

  std::string damaged = stored;
  // Swaps one character for another letter of the same width. The choice between A and B makes
  // sure that the value really changes, whatever was there. A damaged value must give an empty
  // password, not a wrong one.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  load("[uInfo]\nuser=42\npass=" + damaged + "\n");
  EXPECT_EQ(context_.web.state().login.password, "");
}

TEST_F(Configuration, SetEnvStoresThePasswordProtected) {
  load("[uInfo]\nuser=42\n");
  EXPECT_EQ(setEnv("uInfo,pass,topsecret"), 1);
  std::string file = directory_.readFile("talvodll.ini");
  // The clear text must not reach the file, while the context has it in use at once, without
  // another load.
  EXPECT_EQ(file.find("topsecret"), std::string::npos);
  EXPECT_NE(file.find(std::string("pass=") + platform::kProtectedMarker), std::string::npos);
  EXPECT_EQ(context_.web.state().login.password, "topsecret");
}

// The request is a CSV line: group, key, default, buffer size; the answer becomes field 4,
// counting from 0. An empty group stands for Env, as ",CRLF,,8" shows.
TEST_F(Configuration, GetEnvReadsIntoField4Quoted) {
  load("[Env]\nCRLF=1\n[Edit]\nList=a,b,c\n");
  auto [found, line] = getEnv(",CRLF,,8");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(line, ",CRLF,,8,\"1\"");

  std::tie(found, line) = getEnv("Edit,List,,512");
  EXPECT_EQ(found, 1);
  // The value contains commas itself, so it is read back through csvField, which takes the quoted
  // answer as one field.
  EXPECT_EQ(talvo::csvField(line, 4), "a,b,c");

  std::tie(found, line) = getEnv("Env,NoSuchKey,dflt,16");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(talvo::csvField(line, 4), "dflt");

  // The size includes the terminating zero: of "a,b,c" a size of 4 leaves three bytes, "a,b".
  std::tie(found, line) = getEnv("edit,list,,4");  // names match without case; 3 bytes fit
  EXPECT_EQ(found, 1);
  EXPECT_EQ(talvo::csvField(line, 4), "a,b");
}

TEST_F(Configuration, GetEnvFindsNothing) {
  load("[Env]\nCRLF=1\n");
  // In turn: size 0, no size field, a missing key without a default, and a negative size. Each
  // returns 0 and leaves the buffer as it was.
  for (const char* request : {",CRLF,,0", ",CRLF,x", "Env,NoSuchKey,,16", ",CRLF,,-5"}) {
    SCOPED_TRACE(request);
    auto [found, line] = getEnv(request);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(line, request);
  }
  EXPECT_EQ(talvo::getEnvironmentValue(context_, nullptr), 0);
}

TEST_F(Configuration, GetEnvSizeAbove512IsCapped) {
  load("[Edit]\nList=" + std::string(700, 'L') + "\n");
  auto [found, line] = getEnv("Edit,List,,9999");
  EXPECT_EQ(found, 1);
  // The size 9999 is taken as 512 with the terminating zero, so 511 of the 700 letters come back.
  EXPECT_EQ(talvo::csvField(line, 4), std::string(511, 'L'));
}

TEST_F(Configuration, SetEnvRereadsTheEnvGroupAtOnce) {
  load("[Env]\nCRLF=0\n");
  // Planted by hand so that the check below can show that the write clears it.
  context_.web.state().login.loginIdentifier = "LOGIN";
  EXPECT_EQ(setEnv(",CRLF,1"), 1);
  EXPECT_EQ(context_.config.crlf, 1);
  EXPECT_EQ(context_.web.state().login.loginIdentifier, "");  // no logout is sent for it later
  // Paths travel CSV-encoded: the backslash is escaped in the request.
  std::string request = "CD-ROM,TLDVDPath";
  talvo::csvSetField(request, 2, "Q:\\TALVODV");
  EXPECT_EQ(request, "CD-ROM,TLDVDPath,Q:\\\\TALVODV");
  EXPECT_EQ(setEnv(request), 1);
  // The path lies in the CD-ROM group, yet it takes effect at once like the Env keys. The doubled
  // backslash of the request is a single one again.
  EXPECT_EQ(context_.config.dvdPath, "Q:\\TALVODV");
  EXPECT_EQ(setEnv("Env,NDCTBL,"), 1);  // an empty value is stored, not deleted
  // An empty NDCTBL differs from a missing one, which would give the default "TLNDC".
  EXPECT_EQ(context_.config.ndcTable, "");
  EXPECT_NE(directory_.readFile("talvodll.ini").find("NDCTBL="), std::string::npos);
}

TEST_F(Configuration, KeysOutsideTheEnvGroupWaitForTheNextLoad) {
  load("[Edit]\nList=old\n[iNet]\nhost=first.example\n");
  talvo::readWebSettings(context_);
  EXPECT_EQ(setEnv("iNet,host,second.example"), 1);
  EXPECT_EQ(setEnv("Edit,List,new"), 1);
  // Calling readWebSettings again does not bring in the new host; the context keeps what it loaded
  // first.
  talvo::readWebSettings(context_);
  EXPECT_EQ(context_.config.web.host, "first.example");
  EXPECT_EQ(context_.config.list, "old");

  // A second context on the same directory proves that both writes did reach the file.
  Context reloaded;
  directory_.prepare(reloaded);
  talvo::loadConfiguration(reloaded);
  talvo::readWebSettings(reloaded);
  EXPECT_EQ(reloaded.config.web.host, "second.example");
  EXPECT_EQ(reloaded.config.list, "new");
}

TEST_F(Configuration, SetEnvRefusesWhatWouldChangeTheFileStructure) {
  load("[Env]\nCRLF=0\n");
  std::string before = directory_.readFile("talvodll.ini");
  // Each request would break the line structure of the file: a line break that adds a DataType
  // line, an empty key, "=" inside a key, "]" inside a group name, and a key that starts like a
  // comment.
  for (const std::string& request : {std::string(",CRLF,1\r\nDataType=2009"), std::string(",,1"),
                                     std::string(",a=b,1"), std::string("Env],CRLF,1"), std::string(",;x,1")}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(setEnv(request), 0);
  }
  EXPECT_EQ(directory_.readFile("talvodll.ini"), before);
  // Still the default, so the line smuggled in after CRLF had no effect on the context either.
  EXPECT_EQ(context_.config.dataType, 1981);
  EXPECT_EQ(talvo::setEnvironmentValue(context_, nullptr), 0);
}

// The limits are one less than the buffer sizes, to leave room for the terminating zero: 254 bytes
// pass for TLCDPath and 255 do not; for a key without a limit of its own 511 pass and 512 do not.
TEST_F(Configuration, SetEnvRefusesValuesLongerThanTheKeyHoldsInsteadOfCuttingThem) {
  load("[Env]\nCRLF=0\n");
  const std::string before = directory_.readFile("talvodll.ini");
  const struct {
    std::string request;
    int result;
  } cases[] = {
      {"Env,ISBN13,CD", 0},  {"Env,isbn13,C", 1},
      {"CD-ROM,TLCDPath," + std::string(255, 'p'), 0}, {"CD-ROM,TLCDPath," + std::string(254, 'p'), 1},
      {"Env,NDCTBL," + std::string(255, 'n'), 0},
      {"iNet,port," + std::string(16, '8'), 0},
      {"uInfo,pass," + std::string(15, 's'), 0},
      {"Edit,Other," + std::string(512, 'v'), 0}, {"Edit,Other," + std::string(511, 'v'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 24));
    // Accepted cases change the file, so it is put back before each one; otherwise the comparison
    // below would fail for a later refusal.
    directory_.writeIni(before);
    EXPECT_EQ(setEnv(c.request), c.result);
    if (c.result == 0) {
      EXPECT_EQ(directory_.readFile("talvodll.ini"), before);
    }
  }
}

TEST_F(Configuration, SelectionKeysAreReadAgain) {
  load("[Env]\nCRLF=0\nNDLGAI=1\nJP1998=0\nDataType=2002\n");
  // Changes the file behind the context's back, so the new values can come only from the reread
  // that follows.
  directory_.writeIni("[Env]\nCRLF=1\nNDLGAI=2\nJP1998=1\nDataType=2009\n");
  talvo::rereadSelectionKeys(context_);
  EXPECT_EQ(context_.config.crlf, 1);
  EXPECT_EQ(context_.config.ndlGai, 2);
  EXPECT_EQ(context_.config.jp1998, 1);
  // 2002 is neither the default 1981 nor the new 2009, so the value was left alone and not reset.
  EXPECT_EQ(context_.config.dataType, 2002);  // not a selection key
}

}  // namespace
