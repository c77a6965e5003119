// The word segmenter over MeCab: code page 932 text, its half-width kana widened, goes to the
// analyser as UTF-8, and each word's UTF-8 span is mapped back to byte offsets of the text.
#include <mecab.h>

#include <unordered_map>

#include "platform/shared_file.h"
#include "platform/text_encoding.h"
#include "records/chr_tables.h"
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

// text with its half-width katakana and punctuation (0xA1-0xDD) as the full-width characters
// the dictionary knows, a letter and its sound mark as one (ｶﾞ becomes ガ). origins gets the
// byte offset in text of every character of the result, and the size of text last.
std::string widenedKana(const std::string& text, std::vector<std::size_t>& origins) {
  std::string wide;
  origins.clear();
  for (std::size_t i = 0; i < text.size();) {
    origins.push_back(i);
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = cp932::isLeadByte(byte) ? 2 : 1;
    std::uint16_t code = 0;
    if (byte >= 0xA1 && byte <= 0xDD) {
      const std::uint16_t voiced =
          i + 1 < text.size() ? talvo::chr::voicedWideForm(byte, static_cast<unsigned char>(text[i + 1])) : 0;
      code = voiced != 0 ? voiced : talvo::chr::wideForm(byte);
      if (voiced != 0) length = 2;
    }
    if (code != 0) {
      wide += static_cast<char>(code >> 8);
      wide += static_cast<char>(code & 0xFF);
    } else {
      wide.append(text, i, length);
    }
    i += length;
  }
  origins.push_back(text.size());
  return wide;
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
    // The analyser reads the widened text; to maps its characters back to text.
    std::vector<std::size_t> to;
    const std::string wide = widenedKana(text, to);
    std::string utf8;
    if (text.empty() || !platform::convertText(wide, TextEncoding::Cp932, TextEncoding::Utf8, utf8)) return {};
    const std::vector<std::size_t> from = utf8CharacterStarts(utf8), wideStarts = cp932CharacterStarts(wide);
    // each character converts to exactly one
    if (from.size() != to.size() || wideStarts.size() != to.size()) return {};
    std::vector<Piece> pieces;
    lattice_->set_sentence(utf8.c_str());
    if (!tagger_->parse(lattice_)) return {};
    for (const MeCab::Node* node = lattice_->bos_node(); node; node = node->next) {
      if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
      const std::size_t begin = static_cast<std::size_t>(node->surface - lattice_->sentence());
      Piece piece{begin, begin + node->length, readingField(node->feature)};
      if (!isKanjiCompound(wide, from, wideStarts, piece, node->feature) || !splitCompound(utf8, piece, pieces))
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
      if (to[i + 1] - to[i] != 2) return false;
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
