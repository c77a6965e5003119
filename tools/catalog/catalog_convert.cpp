// tlcatalog: converts the public literary catalogue (CSV, UTF-8, one row per work and
// contributor) into tagged bibliographic records in code page 932, split into sample files.
//
// usage: tlcatalog CATALOG.csv OUTDIR [NDC_CLASSES]
// With the NDC class list (data/ndc, code page 932) every work also gets the name of its class
// section (or division) as a general subject heading (658 $B).
// writes OUTDIR/dvd.txt (records with a 005 transaction time), OUTDIR/current.txt and
// OUTDIR/older.txt (records separated by an empty line, LF line ends), divided by release date. Every text is converted to code page 932 as soon as it is read,
// so the literals below (compiled as code page 932) compare directly with the data.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shared/cp932.h"

namespace {

using Row = std::vector<std::string>;

// Reads one CSV record (quoted fields may hold commas, doubled quotes and line breaks).
bool readCsvRow(std::FILE* in, Row& row) {
  row.clear();
  std::string field;
  bool quoted = false, any = false;
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (quoted) {
      if (c == '"') {
        const int next = std::fgetc(in);
        if (next == '"') {
          field += '"';
        } else {
          quoted = false;
          if (next != EOF) std::ungetc(next, in);
        }
      } else {
        field += static_cast<char>(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      break;
    } else if (c != '\r') {
      field += static_cast<char>(c);
    }
  }
  if (!any) return false;
  row.push_back(field);
  return true;
}

// UTF-8 to code page 932; a character the code page lacks becomes the geta mark 〓.
class ToCp932 {
 public:
  ToCp932() : cd_(iconv_open("CP932", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "tlcatalog: no UTF-8 to CP932 converter\n");
      std::exit(2);
    }
  }
  ~ToCp932() { iconv_close(cd_); }

  std::string operator()(const std::string& utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
      const unsigned char lead = static_cast<unsigned char>(utf8[i]);
      std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (i + len > utf8.size()) len = utf8.size() - i;
      std::string one = convertOne(utf8.substr(i, len));
      out += one.empty() ? std::string("〓") : one;
      i += len;
    }
    return out;
  }

 private:
  std::string convertOne(const std::string& ch) {
    // The wave dash is written with the code page's own ～ (the form Windows maps it to).
    if (ch == "\xE3\x80\x9C") return "～";
    char buffer[8];
    char* inPtr = const_cast<char*>(ch.data());
    std::size_t inLeft = ch.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(buffer, outPtr);
  }
  iconv_t cd_;
};

// Hiragana (0x829F-0x82F1) to katakana (0x8340-0x8393, skipping 0x837F).
std::string toKatakana(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (cp932::isLeadByte(b) && i + 1 < text.size()) {
      unsigned code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
      if (code >= 0x829F && code <= 0x82F1)
        code = code < 0x82DE ? code - 0x829F + 0x8340 : code - 0x82DE + 0x8380;
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Drops the characters that would break a subfield or a line.
std::string clean(std::string text) {
  for (char& c : text)
    if (c == '$' || c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// First run of ASCII digits as a number (0 when none), with the text after it.
long leadingNumber(const std::string& text, std::size_t& pos) {
  while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9')) {
    if (cp932::isLeadByte(static_cast<unsigned char>(text[pos]))) ++pos;
    ++pos;
  }
  long value = 0;
  bool any = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    any = true;
  }
  return any ? value : 0;
}

// "1957（昭和32）年5月20日" -> year 1957, month 5.
void parseEditionDate(const std::string& text, int& year, int& month) {
  std::size_t pos = 0;
  year = static_cast<int>(leadingNumber(text, pos));
  month = 0;
  const std::size_t yearMark = text.find("年", pos);
  if (yearMark != std::string::npos) {
    std::size_t p = yearMark + 2;
    if (p < text.size() && text[p] >= '0' && text[p] <= '9') {
      const long m = leadingNumber(text, p);
      if (m >= 1 && m <= 12 && text.compare(p, 2, "月") == 0) month = static_cast<int>(m);
    }
  }
  if (year < 1000 || year > 2999) year = 0;
}

std::vector<std::string> splitBlanks(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == ' ') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Original language of a translated work, from the literature class of its language.
const char* originalLanguageOf(const std::string& ndc) {
  std::string digits = ndc[0] == 'K' ? ndc.substr(1) : ndc;
  if (digits.size() < 2 || digits[0] != '9') return nullptr;
  switch (digits[1]) {
    case '2': return "chi";
    case '3': return "eng";
    case '4': return "ger";
    case '5': return "fre";
    case '6': return "spa";
    case '7': return "ita";
    case '8': return "rus";
    default: return nullptr;
  }
}

struct Contributor {
  std::string family, given, familyReading, givenReading, role, born, died;
};

struct Work {
  long id = 0;
  std::string title, titleReading, subtitle, subtitleReading, originalTitle, classes;
  std::string firstPublished, orthography, released, sourceBook, sourcePublisher, sourceDate;
  std::vector<Contributor> contributors;
};

std::string yearOf(const std::string& isoDate) {
  return isoDate.size() >= 4 ? isoDate.substr(0, 4) : std::string();
}

std::string headingOf(const Contributor& c) {
  return c.given.empty() ? c.family : c.family + ", " + c.given;
}

std::string readingOf(const Contributor& c) {
  const std::string family = toKatakana(c.familyReading), given = toKatakana(c.givenReading);
  return given.empty() ? family : family + ", " + given;
}

// Class number -> name, from the NDC class list (number, tab, name per line).
std::map<std::string, std::string> loadClassNames(const char* path) {
  std::map<std::string, std::string> names;
  std::FILE* in = path ? std::fopen(path, "rb") : nullptr;
  if (!in) return names;
  char line[512];
  while (std::fgets(line, sizeof line, in)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t tab = text.find('\t');
    if (text.empty() || text[0] == '#' || tab == std::string::npos) continue;
    names[text.substr(0, tab)] = text.substr(tab + 1);
  }
  std::fclose(in);
  return names;
}

std::map<std::string, std::string> classNames;

// Release dates (ISO, as the catalogue writes them) that divide the editions.
const std::string kCurrentFrom = "2021-01-01";
const std::string kOlderUntil = "2003-01-01";

// Writes one work as a tagged record.
void writeRecord(std::FILE* out, const Work& w, long jpNumber, bool withTimestamp) {
  std::vector<std::string> classes = splitBlanks(w.classes);
  if (!classes.empty() && classes[0] == "NDC") classes.erase(classes.begin());
  bool translated = false;
  for (const Contributor& c : w.contributors) translated |= c.role == "翻訳者";

  std::string released = w.released;
  released.erase(std::remove(released.begin(), released.end(), '-'), released.end());
  if (released.size() != 8) released = "00000000";
  int year = 0, month = 0;
  parseEditionDate(w.sourceDate, year, month);

  std::fprintf(out, "001%08ld\n", w.id);
  // The newest records carry their latest transaction time (005), which marks the newest format.
  if (withTimestamp) std::fprintf(out, "005%s000000.0\n", released.c_str());
  std::fprintf(out, "020$AJP$B%08ld\n", jpNumber);
  char coded[64];
  std::snprintf(coded, sizeof coded, "$A%s %04d        0JPN 1312     ", released.c_str(), year);
  std::fprintf(out, "100%s\n", coded);
  std::string languages = "$Ajpn";
  if (translated && !classes.empty())
    if (const char* original = originalLanguageOf(classes[0])) languages += std::string("$C") + original;
  std::fprintf(out, "101%s\n", languages.c_str());

  std::string title = "$A" + clean(w.title);
  if (!w.subtitle.empty()) title += "$B" + clean(w.subtitle);
  std::string responsibility;
  for (const Contributor& c : w.contributors) {
    const char* role = c.role == "翻訳者" ? " 訳" : c.role == "編者" ? " 編" : c.role == "校訂者" ? " 校訂" : c.role == "著者" ? " 著" : "";
    if (!responsibility.empty()) responsibility += " ; ";
    responsibility += clean(c.family + c.given) + role;
  }
  if (!responsibility.empty()) title += "$F" + responsibility;
  std::fprintf(out, "251%s\n", title.c_str());

  std::string publisher = w.sourcePublisher, series;
  const std::size_t comma = publisher.rfind("、");
  if (comma != std::string::npos) {
    series = publisher.substr(0, comma);
    publisher = publisher.substr(comma + 2);
  }
  if (!publisher.empty() || year) {
    std::string imprint;
    if (!publisher.empty()) imprint += "$B" + clean(publisher);
    if (year) {
      char date[16];
      if (month) std::snprintf(date, sizeof date, "$D%d.%d", year, month);
      else std::snprintf(date, sizeof date, "$D%d", year);
      imprint += date;
    }
    std::fprintf(out, "270%s\n", imprint.c_str());
  }
  if (!series.empty()) std::fprintf(out, "299$A%s\n", clean(series).c_str());
  if (!w.sourceBook.empty()) std::fprintf(out, "350$A底本: %s\n", clean(w.sourceBook).c_str());
  if (!w.firstPublished.empty()) std::fprintf(out, "351$A初出: %s\n", clean(w.firstPublished).c_str());
  if (!w.originalTitle.empty()) std::fprintf(out, "354$A原タイトル: %s\n", clean(w.originalTitle).c_str());
  if (!w.orthography.empty()) std::fprintf(out, "377$A%s\n", clean(w.orthography).c_str());

  std::string reading = "$A" + clean(toKatakana(w.titleReading));
  if (!w.subtitleReading.empty()) reading += "$D" + clean(toKatakana(w.subtitleReading));
  if (!w.titleReading.empty()) std::fprintf(out, "551%s\n", reading.c_str());
  std::vector<std::string> subjects;
  for (const std::string& ndc : classes) {
    const std::string digits = ndc[0] == 'K' ? ndc.substr(1) : ndc;
    auto found = classNames.find(digits.substr(0, 3));
    if (found == classNames.end()) found = classNames.find(digits.substr(0, 2));
    if (found != classNames.end() &&
        std::find(subjects.begin(), subjects.end(), found->second) == subjects.end())
      subjects.push_back(found->second);
  }
  for (const std::string& subject : subjects) std::fprintf(out, "658$B%s\n", clean(subject).c_str());
  for (const std::string& ndc : classes) std::fprintf(out, "677$A%s\n", clean(ndc).c_str());
  for (const Contributor& c : w.contributors) {
    std::string line = "$A" + clean(readingOf(c)) + "$B" + clean(headingOf(c));
    const std::string born = yearOf(c.born), died = yearOf(c.died);
    if (!born.empty()) line += "$D" + born + "-" + died;
    std::fprintf(out, "751%s\n", line.c_str());
  }
  std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tlcatalog CATALOG.csv OUTDIR [NDC_CLASSES]\n");
    return 2;
  }
  if (argc == 4) {
    classNames = loadClassNames(argv[3]);
    if (classNames.empty()) {
      std::fprintf(stderr, "tlcatalog: %s holds no classes\n", argv[3]);
      return 1;
    }
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  ToCp932 convert;
  Row header, row;
  if (!readCsvRow(in, header)) {
    std::fprintf(stderr, "tlcatalog: %s is empty\n", argv[1]);
    return 1;
  }
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < header.size(); ++i) column[convert(header[i])] = i;
  const char* needed[] = {"作品ID", "作品名", "作品名読み", "副題", "副題読み", "原題", "初出", "分類番号",
                          "文字遣い種別", "公開日", "姓", "名", "姓読み", "名読み", "役割フラグ",
                          "生年月日", "没年月日", "底本名1", "底本出版社名1", "底本初版発行年1"};
  for (const char* name : needed)
    if (!column.count(name)) {
      std::fprintf(stderr, "tlcatalog: column missing from the header\n");
      return 1;
    }

  std::map<long, Work> works;
  while (readCsvRow(in, row)) {
    Row text(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) text[i] = convert(row[i]);
    auto get = [&](const char* name) {
      const std::size_t i = column[name];
      return i < text.size() ? text[i] : std::string();
    };
    const long id = std::atol(get("作品ID").c_str());
    if (id <= 0) continue;
    Work& w = works[id];
    if (!w.id) {
      w.id = id;
      w.title = get("作品名");
      w.titleReading = get("作品名読み");
      w.subtitle = get("副題");
      w.subtitleReading = get("副題読み");
      w.originalTitle = get("原題");
      w.firstPublished = get("初出");
      w.classes = get("分類番号");
      w.orthography = get("文字遣い種別");
      w.released = get("公開日");
      w.sourceBook = get("底本名1");
      w.sourcePublisher = get("底本出版社名1");
      w.sourceDate = get("底本初版発行年1");
    }
    Contributor c{get("姓"), get("名"), get("姓読み"), get("名読み"), get("役割フラグ"), get("生年月日"), get("没年月日")};
    if (!c.family.empty()) w.contributors.push_back(c);
  }
  std::fclose(in);

  // Editions by release date, as the discs of a real bibliography are made: the current
  // edition holds the works released from kCurrentFrom on, the cumulative DVD database every
  // work released before (so the two together hold the whole catalogue and share none), and
  // the older disc the works released before kOlderUntil, an older edition of what the DVD
  // database holds.
  const std::string dir = argv[2];
  std::FILE* dvd = std::fopen((dir + "/dvd.txt").c_str(), "wb");
  std::FILE* current = std::fopen((dir + "/current.txt").c_str(), "wb");
  std::FILE* older = std::fopen((dir + "/older.txt").c_str(), "wb");
  if (!dvd || !current || !older) {
    std::perror(dir.c_str());
    return 1;
  }
  long counts[3] = {0, 0, 0};
  for (const auto& [id, work] : works) {
    const long jpNumber = 20000000L + id;
    if (work.released >= kCurrentFrom) {
      writeRecord(current, work, jpNumber, false);
      ++counts[1];
      continue;
    }
    writeRecord(dvd, work, jpNumber, true);
    ++counts[0];
    if (work.released < kOlderUntil) {
      writeRecord(older, work, jpNumber, false);
      ++counts[2];
    }
  }
  std::fclose(dvd);
  std::fclose(current);
  std::fclose(older);
  std::printf("dvd %ld, current %ld, older %ld records\n", counts[0], counts[1], counts[2]);
  return 0;
}
