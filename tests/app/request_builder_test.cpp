// Tests of the search request builder: field values, fixed lists, exclusive items and the checks.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/logic/request_builder.h"

namespace app {
namespace {

struct Written {
  std::string value;
  int quote;  // -1 for a number
};

// Records what the builder writes into each field, so the tests see values and quoting
// independently of the line encoding.
struct Recorder {
  // A second write to the same field replaces the first, so a test sees the last value written.
  std::map<int, Written> fields;
  // The lambdas capture this, so the Recorder must stay where it is while they are in use. build()
  // meets this by finishing the request before it returns Built.
  CsvWriters writers() {
    CsvWriters csv;
    // The line buffer is left untouched; the map alone records the write. A limit of 0 is demanded
    // on each text write.
    csv.puts = [this](char*, int field, const char* value, int limit, int quote) {
      EXPECT_EQ(limit, 0);
      fields[field] = {value, quote};
      return static_cast<int>(std::string(value).size());
    };
    csv.putl = [this](char*, int field, long value) {
      fields[field] = {std::to_string(value), -1};
      return 1;
    };
    return csv;
  }
  // Looks the number up without inserting it, so that asking for a field does not make it appear
  // in a later fields.count().
  std::string field(int number) const {
    auto found = fields.find(number);
    return found == fields.end() ? "<none>" : found->second.value;
  }
};

struct Built {
  RequestOutcome outcome;
  Recorder recorder;
};

Built build(const SearchScreenItems& items) {
  Built built;
  built.outcome = buildSearchRequest(items, built.recorder.writers());
  return built;
}

// Switches on the part of the screen that holds languages, audience and material boxes; without it
// the builder skips them even when they are filled.
SearchScreenItems extended() {
  SearchScreenItems items;
  items.extendedItems = true;
  return items;
}

const std::string kYearMessage = "｢刊行年｣の指定に誤りがあります";
// The first name stands in half-width brackets and the second in full-width ones. The comparison
// is exact, so both kinds and the line break have to stay.
const std::string kLanguageMessage = "｢言語コード｣ 「対象利用者」のみの検索はできません\n他の条件を追加してください";
const std::string kNoKeyMessage = "検索キーを指定してください";
std::string exclusiveMessage(const std::string& name) {
  return "｢" + name + "｣ と他の項目との組み合わせでの検索はできません\n単独で指定してください";
}

// A year range needs a four-digit first year. "1990" alone gives "1990 " with the blank kept, a
// second year alone is refused, and so is 1990 to 1980, while equal years pass. Full-width digits
// and surrounding blanks are normalised before the check.
TEST(RequestBuilder, Years) {
  struct Case {
    const char* from;
    const char* to;
    // Number of items counted as search keys: 0 when there is none, -1 when a check refused the
    // input.
    int result;
    const char* field;
  } cases[] = {
      {"1990", "1980", -1, "<none>"}, {"1990", "", 1, "1990 "},       {"999", "", -1, "<none>"},
      {"", "999", -1, "<none>"},      {"", "2000", -1, "<none>"},     {"1990", "1995", 1, "1990 1995"},
      {"1990", "1990", 1, "1990 1990"}, {"10000", "", -1, "<none>"},  {"19a0", "", -1, "<none>"},
      {"１９９０", "", 1, "1990 "},    {" 1990 ", "", 1, "1990 "},     {"", "", 0, "<none>"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items;
    items.yearFrom = c.from;
    items.yearTo = c.to;
    const Built built = build(items);
    EXPECT_EQ(built.outcome.result, c.result) << c.from << " / " << c.to;
    EXPECT_EQ(built.recorder.field(12), c.field) << c.from << " / " << c.to;
    if (c.result < 0) {
      EXPECT_EQ(built.outcome.check, RequestCheck::years);
      EXPECT_EQ(built.outcome.message, kYearMessage);
    }
  }
}

// Several boxes feed one field: JP numbers are joined by a blank, agency codes by "+", keywords by
// "*". Empty boxes leave no joiner behind, so keywords 1 and 3 give ねこ*いぬ.
TEST(RequestBuilder, RangesAndJoinedFields) {
  struct Case {
    // A plain function pointer suffices because the lambdas below capture nothing; one with a
    // capture would not convert.
    void (*fill)(SearchScreenItems&);
    int field;
    const char* value;
  } cases[] = {
      {[](SearchScreenItems& i) { i.jpTo = "20512345"; }, 8, "20512345"},
      {[](SearchScreenItems& i) { i.jpFrom = "20500000"; i.jpTo = "20512345"; }, 8, "20500000 20512345"},
      {[](SearchScreenItems& i) { i.jpFrom = "20500000"; }, 8, "20500000"},
      {[](SearchScreenItems& i) { i.agencyFirst = "A10"; i.agencySecond = "B20"; }, 9, "A10+B20"},
      {[](SearchScreenItems& i) { i.agencySecond = "B20"; }, 9, "B20"},
      {[](SearchScreenItems& i) { i.keyword1 = "ねこ"; i.keyword3 = "いぬ"; }, 13, "ねこ*いぬ"},
      {[](SearchScreenItems& i) { i.keyword2 = "とり"; }, 13, "とり"},
      {[](SearchScreenItems& i) { i.keyword1 = "a"; i.keyword2 = "b"; i.keyword3 = "c"; }, 13, "a*b*c"},
      {[](SearchScreenItems& i) { i.title = "吾輩は猫である"; }, 1, "吾輩は猫である"},
      {[](SearchScreenItems& i) { i.ndc = "913.6"; }, 5, "913.6"},
      {[](SearchScreenItems& i) { i.callNumber = "KH6-123"; }, 11, "KH6-123"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items;
    c.fill(items);
    const Built built = build(items);
    // A field counts once however many boxes feed it: a JP number range of two boxes still gives
    // 1.
    EXPECT_EQ(built.outcome.result, 1) << c.value;
    EXPECT_EQ(built.recorder.field(c.field), c.value);
    EXPECT_EQ(built.recorder.fields.at(c.field).quote, 1) << "text fields are always quoted";
    EXPECT_EQ(built.recorder.field(10), "<none>");
  }
}

// The mode is written as a bare number and is present in its default state too: 0 normally, 1 with
// orMode.
TEST(RequestBuilder, ModeField) {
  SearchScreenItems items;
  items.title = "a";
  EXPECT_EQ(build(items).recorder.field(0), "0");
  items.orMode = true;
  const Built built = build(items);
  EXPECT_EQ(built.recorder.field(0), "1");
  EXPECT_EQ(built.recorder.fields.at(0).quote, -1);
}

// An exclusive item has to be the only one filled. When two of them meet, the message names one by
// the builder's own order, not by the order of filling: JP number with ISBN names ISBN, other
// standard number with ISBN names the former.
TEST(RequestBuilder, ExclusiveItems) {
  struct Case {
    void (*fill)(SearchScreenItems&);
    int result;
    const char* name;  // nullptr: no message
  } cases[] = {
      {[](SearchScreenItems& i) { i.isbn = "4-10-109205-2"; }, 1, nullptr},
      {[](SearchScreenItems& i) { i.isbn = "4-10-109205-2"; i.title = "こころ"; }, -1, "ISBN"},
      {[](SearchScreenItems& i) { i.isbn = "4101092052"; i.yearFrom = "1990"; }, -1, "ISBN"},
      {[](SearchScreenItems& i) { i.jpFrom = "20512345"; i.isbn = "4101092052"; }, -1, "ISBN"},
      {[](SearchScreenItems& i) { i.jpFrom = "20512345"; i.author = "夏目"; }, -1, "JP No."},
      {[](SearchScreenItems& i) { i.callNumber = "KH6-123"; i.ndc = "913"; }, -1, "NDL請求記号"},
      {[](SearchScreenItems& i) {
         i.extendedItems = true;
         i.standardKind = 1;
         i.standardNumber = "1234-5678";
         i.isbn = "4101092052";
       },
       -1, "その他の標準番号"},
      {[](SearchScreenItems& i) {
         i.extendedItems = true;
         // No kind is set here; the number by itself makes the item count as filled.
         i.standardNumber = "1234";
         i.textLanguage = "eng";
       },
       -1, "その他の標準番号"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items;
    c.fill(items);
    const Built built = build(items);
    EXPECT_EQ(built.outcome.result, c.result) << (c.name ? c.name : "alone");
    if (c.name) {
      EXPECT_EQ(built.outcome.check, RequestCheck::exclusive);
      EXPECT_EQ(built.outcome.message, exclusiveMessage(c.name));
    } else {
      EXPECT_EQ(built.outcome.check, RequestCheck::none);
      EXPECT_EQ(built.outcome.message, "");
    }
  }
}

// The kind becomes a prefix joined to the number without a separator: kind 1 gives 011A1234-5678,
// kind 0 the bare number. The Pelko database puts 050 in front, but the extended items win when
// both are on. With neither, the number is not written and not counted.
TEST(RequestBuilder, OtherStandardNumbers) {
  struct Case {
    bool extendedItems;
    bool pelko;
    int kind;
    const char* field;
  } cases[] = {
      {true, false, 1, "011A1234-5678"}, {true, false, 0, "1234-5678"},  {true, false, 2, "071A1234-5678"},
      {true, false, 7, "909N1234-5678"}, {true, false, 8, "0501234-5678"}, {false, true, 0, "0501234-5678"},
      {true, true, 0, "1234-5678"},      {false, false, 1, "<none>"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items;
    items.extendedItems = c.extendedItems;
    items.pelkoDatabase = c.pelko;
    items.standardKind = c.kind;
    items.standardNumber = "1234-5678";
    const Built built = build(items);
    EXPECT_EQ(built.recorder.field(14), c.field) << c.kind;
    EXPECT_EQ(built.outcome.result, std::string(c.field) == "<none>" ? 0 : 1);
  }
  EXPECT_STREQ(standardNumberPrefix(4), "918B");
  // An unknown kind gives an empty string, not a null pointer; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(standardNumberPrefix(99), "");
  EXPECT_STREQ(standardNumberKinds()[1], "ISSN");
  EXPECT_STREQ(audienceEntries()[2], " 児童");
}

// One foreign language code may be searched alone. jpn alone, two codes, or a code with an
// audience are refused with -1; an audience alone gets the same message but the result 0, because
// nothing was counted.
TEST(RequestBuilder, LanguagesAndAudience) {
  struct Case {
    const char* text;
    const char* original;
    int audience;
    int result;
    const char* message;
  } cases[] = {
      {"eng", "", 0, 1, ""},
      {"jpn", "", 0, -1, "lang"},
      {"eng", "", 2, -1, "lang"},
      {"", "", 2, 0, "lang"},
      {"", "", 1, 0, "lang"},
      {"eng", "fre", 0, -1, "lang"},
      {"", "ger", 0, 1, ""},
      {"", "", 0, 0, "nokey"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items = extended();
    items.textLanguage = c.text;
    items.originalLanguage = c.original;
    items.audience = c.audience;
    const Built built = build(items);
    EXPECT_EQ(built.outcome.result, c.result) << c.text << "/" << c.original << "/" << c.audience;
    // The table holds the short keys "lang" and "nokey" in place of the long messages; an empty
    // key means that no message is expected.
    const std::string expected = std::string(c.message) == "lang" ? kLanguageMessage
                                 : std::string(c.message) == "nokey" ? kNoKeyMessage : "";
    EXPECT_EQ(built.outcome.message, expected) << c.text << "/" << c.original << "/" << c.audience;
  }

  SearchScreenItems items = extended();
  items.textLanguage = "eng";
  items.originalLanguage = "jpn";
  items.title = "a";
  items.audience = 2;
  Built built = build(items);
  // The title makes the same codes acceptable. Title and two languages count, the audience does
  // not, hence 3. Codes are written in upper case and the audience one below its index: 2 becomes
  // "1", 1 becomes "0".
  EXPECT_EQ(built.outcome.result, 3);
  EXPECT_EQ(built.recorder.field(16), "ENG");
  EXPECT_EQ(built.recorder.field(17), "JPN");
  EXPECT_EQ(built.recorder.field(18), "1");

  items.audience = 1;
  EXPECT_EQ(build(items).recorder.field(18), "0");

  // Without extended items languages and audience are not read.
  items.extendedItems = false;
  built = build(items);
  EXPECT_EQ(built.outcome.result, 1);
  EXPECT_EQ(built.recorder.field(16), "<none>");
  EXPECT_EQ(built.recorder.field(18), "<none>");
}

// Four boxes on and four boxes off both mean no restriction, so the field is left out. Otherwise
// the letters of the ticked boxes follow one another: boxes 1 and 3 give ABCHIKMTE, boxes 2 and 4
// give LGJ.
TEST(RequestBuilder, MaterialBoxes) {
  struct Case {
    std::array<bool, 4> boxes;
    bool extendedItems;
    const char* field;
  } cases[] = {
      {{true, true, true, true}, true, "<none>"},   {{false, false, false, false}, true, "<none>"},
      {{true, false, true, false}, true, "ABCHIKMTE"}, {{false, true, false, true}, true, "LGJ"},
      {{true, false, false, false}, false, "<none>"},
  };
  for (const Case& c : cases) {
    SearchScreenItems items;
    items.extendedItems = c.extendedItems;
    items.materials = c.boxes;
    items.title = "a";
    const Built built = build(items);
    EXPECT_EQ(built.recorder.field(15), c.field);
    EXPECT_EQ(built.outcome.result, 1) << "materials are not counted";
    // at() would throw for the cases that write no field 15. Where it is written it has quote 0,
    // unlike the text fields.
    if (built.recorder.fields.count(15)) {
      EXPECT_EQ(built.recorder.fields.at(15).quote, 0);
    }
  }
  SearchScreenItems items = extended();
  items.materials = {true, false, false, false};
  const Built alone = build(items);
  EXPECT_EQ(alone.outcome.result, 0);
  EXPECT_EQ(alone.outcome.check, RequestCheck::noKey);
  EXPECT_EQ(alone.outcome.message, kNoKeyMessage);
}

// The field is the typed key, the numbers joined by "/", and the shown text with a closing "/",
// separated by "$". An empty key becomes "*", a later zero is skipped (7, 0, 9 gives 7/9), and a
// zero in first place drops the look-up, leaving the typed text.
TEST(RequestBuilder, LookupForm) {
  SearchScreenItems items;
  items.author = "夏目";
  items.authorLookup.numbers = {12, 34, 56};
  items.authorLookup.displayText = "夏目漱石+夏目鏡子+夏目伸六";
  EXPECT_EQ(build(items).recorder.field(2), "夏目$12/34/56$夏目漱石+夏目鏡子+夏目伸六/");

  SearchScreenItems subject;
  subject.subjectLookup.numbers = {7, 0, 9};
  EXPECT_EQ(build(subject).recorder.field(3), "*$7/9");

  SearchScreenItems publisher;
  publisher.publisher = "岩波";
  publisher.publisherLookup.numbers = {0, 5};
  publisher.publisherLookup.displayText = "岩波書店";
  EXPECT_EQ(build(publisher).recorder.field(4), "岩波");
}

// The title limit is 255 bytes: one for "a" and 127 characters of two bytes make exactly 255. The
// display text of a look-up is cut at 128 bytes.
TEST(RequestBuilder, TextsAreCutAtCharacterBoundaries) {
  SearchScreenItems items;
  items.title = "a";
  for (int i = 0; i < 150; ++i) items.title += "漢";
  items.author = "b";
  items.authorLookup.numbers = {1};
  items.authorLookup.displayText = std::string(200, 'd');
  const Built built = build(items);
  EXPECT_EQ(built.recorder.field(1).size(), 255u);  // a and 127 characters
  EXPECT_EQ(built.recorder.field(2), "b$1$" + std::string(128, 'd') + "/");
}

// A control that cut its text inside a character hands over a lone lead byte at the end; left
// in place it would take the joiner after it ("*", "$", "/") as its trail byte.
TEST(RequestBuilder, LoneLeadByteAtTheEndIsDropped) {
  SearchScreenItems items;
  // 127 characters take 254 bytes, so the lone byte is number 255 and within the limit; cutting by
  // length would keep it.
  std::string kanji;
  for (int i = 0; i < 127; ++i) kanji += "漢";
  items.keyword1 = kanji + "\x8a";
  items.keyword2 = "いぬ";
  items.author = kanji + "\x8a";
  items.authorLookup.numbers = {3};
  items.authorLookup.displayText = "漱石\x8a";
  const Built built = build(items);
  ASSERT_EQ(built.outcome.result, 2);
  EXPECT_EQ(built.recorder.field(13), kanji + "*いぬ");
  EXPECT_EQ(built.recorder.field(2), kanji + "$3$漱石/");
}

// With the library's own CSV writers the request is one line that the search reads back.
TEST(RequestBuilder, WritesTheLineWithTheLibraryCodec) {
  CsvWriters csv;
  csv.puts = CSV_puts;
  csv.putl = CSV_putl;
  SearchScreenItems items = extended();
  items.orMode = true;
  items.title = "猫,犬";
  items.author = "夏目";
  items.authorLookup.numbers = {12, 34};
  items.authorLookup.displayText = "夏目漱石+夏目鏡子";
  items.yearFrom = "1990";
  items.materials = {true, false, true, false};
  items.audience = 2;
  const RequestOutcome outcome = buildSearchRequest(items, csv);
  // Title, author and year count; the mode, the materials and the audience do not.
  ASSERT_EQ(outcome.result, 3);
  // Unwritten fields leave empty places between the commas, so a position equals its field number:
  // year 12, materials 15, audience 18.
  EXPECT_EQ(outcome.request,
            "1,\"猫,犬\",\"夏目$12/34$夏目漱石+夏目鏡子/\",,,,,,,,,,\"1990 \",,,ABCHIKMTE,,,1");
  char value[TALVO_CSV_FIELD_MAX + 1];
  EXPECT_GT(CSV_gets(outcome.request.c_str(), 1, value, 0), 0);
  EXPECT_STREQ(value, "猫,犬");
  EXPECT_EQ(CSV_getl(outcome.request.c_str(), 18), 1);
}

}  // namespace
}  // namespace app
