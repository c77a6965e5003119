// The word segmenter over MeCab: code page 932 text goes to the analyser as UTF-8 and each
// word's UTF-8 span is mapped back to code page 932 byte offsets, character by character.
#include <mecab.h>

#include <unordered_map>

#include "platform/shared_file.h"
#include "platform/text_encoding.h"
#include "shared/cp932.h"
#include "tools/mkdisc/word_segmenter.h"

#ifndef TALVO_WORD_DICTIONARY
#define TALVO_WORD_DICTIONARY ""
#endif

namespace mkdisc {

namespace {

using platform::TextEncoding;

// Field 8 (reading) of an IPA dictionary feature text, empty when the word has none.
std::string readingField(const char* feature) {
  std::size_t field = 0;
  std::string value;
  for (const char* p = feature; *p; ++p) {
    if (*p == ',') {
      if (field == 7) break;
      ++field;
      continue;
    }
    if (field == 7) value += *p;
  }
  return field == 7 && value != "*" ? value : std::string();
}

// Start of every UTF-8 character of utf8, by character number, with the total size last.
std::vector<std::size_t> utf8CharacterStarts(const std::string& utf8) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(utf8.size());
  return starts;
}

// Start of every code page 932 character of text, with the total size last.
std::vector<std::size_t> cp932CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += cp932::isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1)
    starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// Full-width forms of the half-width characters U+FF61-U+FF9F (punctuation, katakana, the
// long-vowel mark and the two sound marks).
constexpr char16_t kFullWidth[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
    u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ',
    u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};
static_assert(sizeof(kFullWidth) / sizeof(kFullWidth[0]) == 0xFF9F - 0xFF61 + 1, "one form per character");
constexpr char32_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The code point of the UTF-8 character at utf8[at] (well-formed: it came from the converter).
char32_t codePointAt(const std::string& utf8, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
  if (b(0) < 0x80) return b(0);
  if (b(0) < 0xE0) return static_cast<char32_t>((b(0) & 0x1F) << 6 | (b(1) & 0x3F));
  if (b(0) < 0xF0) return static_cast<char32_t>((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
  return static_cast<char32_t>((b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F));
}

// A katakana (U+30A0-U+30FF) with a voiced or semi-voiced mark, 0 when there is no such letter.
char32_t withMark(char32_t kana, char32_t mark) {
  if (mark == kVoicedMark) {
    if (kana == U'ウ') return U'ヴ';
    if ((kana >= U'カ' && kana <= U'チ' && (kana - U'カ') % 2 == 0) || kana == U'ツ' || kana == U'テ' || kana == U'ト')
      return kana + 1;
  }
  if (kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0) return kana + (mark == kVoicedMark ? 1 : 2);
  return 0;
}

void appendUtf8(std::string& out, char32_t code) {  // a code point of the basic plane
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Half-width katakana and punctuation as the full-width forms the dictionary knows, a letter
// and its sound mark as one letter: ｢ｶﾞｯｺｳ｣ is analysed as 「ガッコウ」. from (UTF-8 starts of
// the characters) and to (their code page 932 starts) lose an entry where two became one.
void widenHalfWidth(std::string& utf8, std::vector<std::size_t>& from, std::vector<std::size_t>& to) {
  std::string wide;
  std::vector<std::size_t> wideFrom, wideTo;
  const std::size_t characters = from.size() - 1;
  for (std::size_t i = 0; i < characters; ++i) {
    wideFrom.push_back(wide.size());
    wideTo.push_back(to[i]);
    const char32_t code = codePointAt(utf8, from[i]);
    if (code < 0xFF61 || code > 0xFF9F) {
      wide.append(utf8, from[i], from[i + 1] - from[i]);
      continue;
    }
    char32_t full = kFullWidth[code - 0xFF61];
    if (i + 1 < characters) {
      const char32_t next = codePointAt(utf8, from[i + 1]);
      if (const char32_t marked = (next == kVoicedMark || next == kSemiVoicedMark) ? withMark(full, next) : 0) {
        full = marked;
        ++i;
      }
    }
    appendUtf8(wide, full);
  }
  wideFrom.push_back(wide.size());
  wideTo.push_back(to.back());
  utf8.swap(wide);
  from.swap(wideFrom);
  to.swap(wideTo);
}

class MecabSegmenter : public WordSegmenter {
 public:
  MecabSegmenter(MeCab::Model* model, MeCab::Tagger* tagger, MeCab::Lattice* lattice, MeCab::Lattice* compoundLattice)
      : model_(model), tagger_(tagger), lattice_(lattice), compoundLattice_(compoundLattice) {}
  ~MecabSegmenter() override {
    delete compoundLattice_;
    delete lattice_;
    delete tagger_;
    delete model_;
  }

  std::vector<Word> words(const std::string& text) override {
    auto cached = cache_.find(text);
    if (cached != cache_.end()) return cached->second;
    std::vector<Word> result = analyse(text);
    if (cache_.size() >= kCacheLimit) cache_.clear();  // headings and series repeat; titles rarely do
    cache_.emplace(text, result);
    return result;
  }

 private:
  static constexpr std::size_t kCacheLimit = 100000;
  static constexpr int kCompoundCandidates = 8;

  // A word as the analyser gives it: its UTF-8 span and its reading (UTF-8, may be empty).
  struct Piece {
    std::size_t begin, end;
    std::string reading;
  };

  std::vector<Word> analyse(const std::string& text) {
    std::string utf8;
    if (text.empty() || !platform::convertText(text, TextEncoding::Cp932, TextEncoding::Utf8, utf8)) return {};
    std::vector<std::size_t> from = utf8CharacterStarts(utf8), to = cp932CharacterStarts(text);
    if (from.size() != to.size()) return {};  // each character converts to exactly one
    widenHalfWidth(utf8, from, to);
    std::vector<Piece> pieces;
    lattice_->set_sentence(utf8.c_str());
    if (!tagger_->parse(lattice_)) return {};
    for (const MeCab::Node* node = lattice_->bos_node(); node; node = node->next) {
      if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
      const std::size_t begin = static_cast<std::size_t>(node->surface - lattice_->sentence());
      Piece piece{begin, begin + node->length, readingField(node->feature)};
      if (!isKanjiCompound(text, from, to, piece, node->feature) || !splitCompound(utf8, piece, pieces))
        pieces.push_back(piece);
    }
    std::vector<Word> result;
    std::string readings;  // every reading followed by a line end, converted in one call
    for (const Piece& piece : pieces) {
      const std::size_t first = characterAt(from, piece.begin), last = characterAt(from, piece.end);
      if (first == kNone || last == kNone || last <= first) return {};
      result.push_back({to[first], to[last] - to[first], {}});
      readings += piece.reading + '\n';
    }
    std::string converted;
    if (!platform::convertText(readings, TextEncoding::Utf8, TextEncoding::Cp932, converted)) return result;
    std::size_t position = 0;
    for (Word& word : result) {
      const std::size_t end = converted.find('\n', position);
      if (end == std::string::npos) break;
      word.reading = converted.substr(position, end - position);
      position = end + 1;
    }
    return result;
  }

  // A noun of three or more kanji, which the dictionary may hold whole although it is made of
  // words a librarian searches alone (源氏物語, 百物語).
  static bool isKanjiCompound(const std::string& text, const std::vector<std::size_t>& from,
                              const std::vector<std::size_t>& to, const Piece& piece, const char* feature) {
    if (std::string(feature).compare(0, 6, u8"名詞") != 0) return false;  // features are UTF-8
    const std::size_t first = characterAt(from, piece.begin), last = characterAt(from, piece.end);
    if (first == kNone || last == kNone || last < first + 3) return false;
    for (std::size_t i = first; i < last; ++i) {
      // A double-byte character (a half-width letter with its sound mark is two bytes too).
      if (to[i + 1] - to[i] != 2 || !cp932::isLeadByte(static_cast<unsigned char>(text[to[i]]))) return false;
      const unsigned code = (static_cast<unsigned char>(text[to[i]]) << 8) | static_cast<unsigned char>(text[to[i] + 1]);
      if (code < 0x889F && code != 0x8158) return false;  // kanji, or 々
    }
    return true;
  }

  // The best analysis of the compound alone that makes more than one word, among the first
  // few; false when every one keeps it whole.
  bool splitCompound(const std::string& utf8, const Piece& compound, std::vector<Piece>& pieces) {
    const std::string surface = utf8.substr(compound.begin, compound.end - compound.begin);
    compoundLattice_->set_request_type(MECAB_NBEST);
    compoundLattice_->set_sentence(surface.c_str());
    if (!tagger_->parse(compoundLattice_)) return false;
    for (int candidate = 0; candidate < kCompoundCandidates; ++candidate) {
      if (candidate > 0 && !compoundLattice_->next()) break;
      std::vector<Piece> parts;
      for (const MeCab::Node* node = compoundLattice_->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const std::size_t begin = static_cast<std::size_t>(node->surface - compoundLattice_->sentence());
        parts.push_back({compound.begin + begin, compound.begin + begin + node->length, readingField(node->feature)});
      }
      if (parts.size() > 1) {
        pieces.insert(pieces.end(), parts.begin(), parts.end());
        return true;
      }
    }
    return false;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Character number whose UTF-8 start is offset, kNone when offset is inside a character.
  static std::size_t characterAt(const std::vector<std::size_t>& starts, std::size_t offset) {
    std::size_t low = 0, high = starts.size();
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (starts[middle] < offset) low = middle + 1;
      else high = middle;
    }
    return low < starts.size() && starts[low] == offset ? low : kNone;
  }

  MeCab::Model* model_;
  MeCab::Tagger* tagger_;
  MeCab::Lattice* lattice_;
  MeCab::Lattice* compoundLattice_;  // n-best analyses of one compound
  std::unordered_map<std::string, std::vector<Word>> cache_;
};

bool isUtf8Name(std::string charset) {
  std::string plain;
  for (char c : charset)
    if (c != '-' && c != '_') plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return plain == "utf8";
}

}  // namespace

bool wordAnalysisBuiltIn() { return true; }

std::string defaultWordDictionary() { return TALVO_WORD_DICTIONARY; }

std::unique_ptr<WordSegmenter> openWordSegmenter(const std::string& dictionary, std::string& error) {
  // The dictionary's own dicrc serves as the resource file, so no system-wide mecabrc is read.
  std::string folder = dictionary;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::string program = "tlmkdisc", rcOption = "-r", rcFile = folder + "/dicrc", dicOption = "-d";
  for (const char* part : {"dicrc", "sys.dic", "matrix.bin", "char.bin", "unk.dic"})
    if (!platform::fileExists((folder + "/" + part).c_str())) {
      error = "word dictionary " + dictionary + ": no " + part + " in that folder (a compiled MeCab dictionary)";
      return nullptr;
    }
  char* arguments[] = {program.data(), rcOption.data(), rcFile.data(), dicOption.data(), folder.data(), nullptr};
  MeCab::Model* model = MeCab::createModel(5, arguments);
  if (!model) {
    error = "word dictionary " + dictionary + " cannot be opened: " + MeCab::getLastError();
    return nullptr;
  }
  const MeCab::DictionaryInfo* info = model->dictionary_info();
  if (!info || !info->charset || !isUtf8Name(info->charset)) {
    error = "word dictionary " + dictionary + " is not a UTF-8 dictionary";
    delete model;
    return nullptr;
  }
  MeCab::Tagger* tagger = model->createTagger();
  MeCab::Lattice* lattice = model->createLattice();
  MeCab::Lattice* compoundLattice = model->createLattice();
  if (!tagger || !lattice || !compoundLattice) {
    error = "word dictionary " + dictionary + ": " + MeCab::getLastError();
    delete compoundLattice;
    delete lattice;
    delete tagger;
    delete model;
    return nullptr;
  }
  return std::make_unique<MecabSegmenter>(model, tagger, lattice, compoundLattice);
}

}  // namespace mkdisc
