// Record facts for the search: material, audience and languages read from a hit's record,
// derived from the fields as the disc builder derives the postings' attribute byte.
#include "records/record_facts_read.h"

#include <cctype>
#include <string>
#include <vector>

#include "records/convert_text.h"
#include "records/record_format.h"
#include "records/record_read.h"

namespace talvo {

namespace {

std::string asciiCase(std::string text, bool upper) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
  }
  return text;
}

// Material letter (106 $A), children's class (677 $A beginning with K), languages (101 $A
// text, $C original); a Japanese text without any original language is a Japanese original.
RecordFacts factsOfText(const char* text, std::size_t limit) {
  RecordFacts facts;
  char material = 'A';
  bool children = false, japaneseText = false, japaneseOriginal = false, anyOriginal = false;
  const convert::SourceText lines = convert::splitLines(text, limit);
  for (const std::string& line : lines.lines) {
    const int tag = convert::tagOf(line);
    if (tag != 101 && tag != 106 && tag != 677) continue;
    const convert::Field field = convert::parseField(line, line.size());
    for (const convert::Subfield& subfield : field.subfields) {
      const std::string& value = subfield.value;
      if (tag == 101 && value.size() == 3 && (subfield.is('A') || subfield.is('C'))) {
        const bool japanese = asciiCase(value, false) == "jpn";
        if (subfield.is('A')) {
          if (japanese) japaneseText = true;
          else facts.textLanguages.push_back(asciiCase(value, true));
        } else {
          anyOriginal = true;
          if (japanese) japaneseOriginal = true;
          else facts.originalLanguages.push_back(asciiCase(value, false));
        }
      } else if (tag == 106 && subfield.is('A') && !value.empty() &&
                 std::isalpha(static_cast<unsigned char>(value[0]))) {
        material = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
      } else if (tag == 677 && subfield.is('A') && !value.empty() && value[0] == 'K') {
        children = true;
      }
    }
  }
  if (!anyOriginal && japaneseText) japaneseOriginal = true;
  facts.attribute = static_cast<unsigned char>((children ? 0x80 : 0) | (japaneseText ? 0x40 : 0) |
                                               (japaneseOriginal ? 0x20 : 0) | ((material - 0x40) & 0x1F));
  return facts;
}

}  // namespace

bool readRecordFacts(RecordContext& ctx, std::int32_t hit, RecordFacts& facts) {
  long address = hit;
  if (ctx.databases.selectedListFile != nullptr)
    address = listFileRecordAddress(ctx, ctx.databases.selectedListFile, hit);
  if (address <= 0) return false;
  RecordState& state = ctx.records;
  const bool inverted = state.inverted;
  const int externalLevel = state.externalLevel;
  state.inverted = record_format::invertedFor(ctx.databases.disc.header.formatLetter);
  state.externalLevel = 0;
  std::vector<char>& text = state.factsText;
  if (text.size() < kIntermediateRecordSize) text.resize(kIntermediateRecordSize);
  TextBuffer out(text.data(), text.size());
  const int result = REC_read(ctx, address, out, false);
  state.inverted = inverted;
  state.externalLevel = externalLevel;
  if (result != 0) return false;
  facts = factsOfText(text.data(), text.size());
  return true;
}

bool readRecordFactsOfEngine(EngineContext& ctx, std::int32_t hit, RecordFacts& facts) {
  // Installed only by RecordContext, so the engine context is always part of one.
  return readRecordFacts(static_cast<RecordContext&>(ctx), hit, facts);
}

}  // namespace talvo
