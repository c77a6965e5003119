// The 1981-compatible conversion: the 2002 form without normalisation, then rewritten into
// the older layout line by line.
#include <cstdlib>
#include <vector>

#include "records/chr_convert.h"
#include "records/convert_1981_notes.h"
#include "records/convert_revisions.h"
#include "records/record_state.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

using convert::Field;
using convert::Subfield;

// Builds the 1981 layout in two stages: the 2002 conversion fills a work buffer, then
// Converter1981 walks its lines once and rewrites, drops or passes each one by its tag. Some
// output depends on state carried between lines. The record key taken from 001 steers the 377
// line, and the position of the first title line marks where the notes for 350 are gathered. The
// walk relies on 001 coming before 377 and on the title lines coming before tags of 350 and above.
constexpr char kFullWidthSolidus[] = "／";
// Both literals have to be code page 932 bytes like the text. titleDivisions compares two bytes at
// a time, so a three-byte encoding of the solidus would never match.
constexpr char kFullWidthSpace[] = "　";

class Converter1981 {
 public:
  Converter1981(const std::vector<std::string>& lines, convert::OutputText& destination)
      : lines_(lines), destination_(destination) {}

  void run() {
    for (std::size_t i = 0; i < lines_.size(); ++i) line(i);
  }

 private:
  void line(std::size_t index) {
    const std::string& text = lines_[index];
    int tag = convert::tagOf(text);
    if (tag < 251) {
      controlOrCoded(tag, text);
      return;
    }
    if (tag == 350) {
      // The line's own content goes behind the gathered notes, so both end up in one 350 line.
      notesLine(&text);
      return;
    }
    // The record has no 350 line of its own before this tag, so the gathered notes are written
    // now, ahead of the current line, to keep the tags in order. Once they are written
    // notesPending_ is false and this does not fire again.
    if (tag > 350 && notesPending_) notesLine(nullptr);
    if ((tag >= 251 && tag <= 259) || (tag >= 291 && tag <= 299)) {
      if (!noteStartSet_) {
        noteStartSet_ = true;
        notesPending_ = true;
        // Only the first title line sets the start. Gathering begins on the line after it and
        // reads ahead to the end of the record, past the line being converted.
        noteStart_ = index + 1;
      }
      writeNormalized(text);
    } else if (tag == 265) {
      writeNormalized(titleDivisions(text));
    } else if (tag == 270) {
      Field field = convert::parseField(text, convert::kValueLimit);
      // The line keeps the first place and publisher, and REC_collectNotes puts the rest into the
      // notes using the same index. From $A東京 $B甲社 $A大阪 $B乙社 the line keeps the first two
      // subfields, and the note receives "$A大阪 乙社".
      std::size_t cut = REC_secondPlaceOrPublisher(field);
      writeNormalized(cut == std::string::npos ? text : text.substr(0, field.subfields[cut].offset));
    } else if (tag == 275) {
      Field field = convert::parseField(text, convert::kValueLimit);
      std::string kept = text;
      for (const Subfield& subfield : field.subfields) {
        if (subfield.is('E')) {
          // Everything from the first $E on leaves the line; the $E values reappear in the 350
          // notes.
          kept = text.substr(0, subfield.offset);
          break;
        }
      }
      writeNormalized(kept);
    } else if (tag == 281) {
      seriesAs280(convert::parseField(text, convert::kValueLimit));
    } else if (tag == 354 || tag == 685 || tag == 905 || tag == 906) {
      writeNormalized(text);
    } else if (tag == 360) {
      writeNormalized(codesCtoB(text));
    } else if (tag == 377) {
      // REC_contentsNote has already normalised its result, so it is written directly.
      destination_.writeLine(REC_contentsNote(text, recordKey_));
    } else if ((tag >= 551 && tag <= 559) || (tag >= 591 && tag <= 599)) {
      writeNormalizedIfAny(REC_linkedTitles(convert::parseField(text, convert::kValueLimit)));
    } else if (tag == 581) {
      // The 580 line keeps its characters as they are, unlike the linked titles.
      std::string series = REC_seriesTitles(convert::parseField(text, convert::kValueLimit));
      if (!series.empty()) destination_.writeLine(series);
    } else if (tag == 650 || tag == 658 || tag == 751 || (tag >= 791 && tag <= 799)) {
      writeNormalizedIfAny(REC_nameGroups(convert::parseField(text, convert::kValueLimit)));
    } else if (tag == 677) {
      classesWithoutEdition(convert::parseField(text, convert::kValueLimit));
    }
    // 261, 266, 268 (they reach the notes), 801, tags from 910 and every other tag: omitted.
  }

  void controlOrCoded(int tag, const std::string& text) {
    switch (tag) {
      case 1:
        recordKey_ = recordKeyOf(text);
        notes_.clear();
        destination_.writeLine(text);
        return;
      case 11:
      case 102:
        return;
      case 100:
        // The positions count from the start of the line, tag included: bytes 18 to 21 are
        // blanked, which are offsets 15 to 18 of the content after the tag.
        destination_.writeLine(blankedPositions(text, 18, 22));
        return;
      case 101: {
        // A 101 line survives only when it has a $C, and then it is copied whole.
        Field field = convert::parseField(text, convert::kValueLimit);
        for (const Subfield& subfield : field.subfields) {
          if (subfield.is('C')) {
            destination_.writeLine(text);
            return;
          }
        }
        return;
      }
      default:
        destination_.writeLine(text);
        return;
    }
  }

  // The 001 number + 100,000,000, or + 200,000,000 for numbers beginning with "2". A number
  // too long for the key saturates instead of overflowing.
  static long long recordKeyOf(const std::string& text) {
    // strtoll stops at the first character that is not a digit. "85012345" becomes 185012345 and
    // "20123456" becomes 220123456, so numbers beginning with "2" sort after the other eight-digit
    // ones and lie above both key limits of the contents note.
    const char* content = text.size() > 3 ? text.c_str() + 3 : "";
    constexpr long long kNumberMax = 1000000000000000000LL;
    long long number = std::strtoll(content, nullptr, 10);
    // strtoll itself stops at the largest long long, to which nothing could be added; this lower
    // cap leaves room for the offset.
    if (number > kNumberMax) number = kNumberMax;
    return number + (content[0] == '2' ? 200000000LL : 100000000LL);
  }

  // Writes 350 from the note table and, for a 350 line, its own content.
  void notesLine(const std::string* own) {
    // A further 350 line finds nothing pending and an empty table, so it is written with its own
    // content alone.
    if (notesPending_) {
      REC_collectNotes(lines_, noteStart_, notes_);
      notesPending_ = false;
    }
    std::string line = "350";
    for (std::size_t i = 0; i < notes_.elements.size(); ++i) {
      // Element 0 is preset to "$A" and therefore never empty; only seriesNoted tells whether a
      // series statement followed.
      if (i == 0 && !notes_.seriesNoted) continue;
      std::string element = notes_.elements[i];
      if (element.empty()) continue;
      CHR_normalizeField(element, 350);
      line += element;
    }
    if (own != nullptr) {
      std::string content = own->substr(3);
      CHR_normalizeField(content, 350);
      line += content;
    }
    notes_.clear();  // the notes are written once
    // Without a 350 line in the source, a bare "350" would mean that no notes were found, so it is
    // not written.
    if (own != nullptr || line.size() > 3) destination_.writeLine(line);
  }

  void writeNormalized(std::string text) {
    CHR_normalizeField(text, 0);
    destination_.writeLine(text);
  }

  void writeNormalizedIfAny(std::string text) {
    if (!text.empty()) writeNormalized(std::move(text));
  }

  // Characters covering byte positions [from, to) become spaces (a double-byte character
  // that overlaps the range becomes two spaces, so nothing is split).
  static std::string blankedPositions(const std::string& text, std::size_t from, std::size_t to) {
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
      std::size_t length = cp932::characterLength(out.c_str() + i);
      if (length == 0) break;
      // The test is for overlap. With the range 18 to 22, a double-byte character at 17 and 18 is
      // blanked in both bytes, and the length of the line does not change.
      if (i + length > from && i < to) {
        for (std::size_t k = 0; k < length; ++k) out[i + k] = ' ';
      }
      i += length;
    }
    return out;
  }

  // 265: "//" removed; when a "／" came before it, every "／" from the last one onwards
  // becomes a full-width space.
  static std::string titleDivisions(const std::string& text) {
    // The tag and first subfield code are copied unexamined, so the search begins in the title
    // itself.
    std::string out = text.substr(0, cp932::boundaryLength(text, 5));
    std::size_t i = out.size();
    std::size_t lastSolidus = std::string::npos;  // position in out
    bool divided = false;
    while (i < text.size()) {
      if (text.compare(i, 2, "//") == 0) {
        i += 2;
        if (lastSolidus != std::string::npos) divided = true;
        continue;
      }
      std::size_t length = cp932::characterLength(text.c_str() + i);
      if (length == 0) break;
      if (text.compare(i, 2, kFullWidthSolidus) == 0 && !divided) lastSolidus = out.size();
      out.append(text, i, length);
      i += length;
    }
    if (!divided) return out;
    std::string spaced = out.substr(0, lastSolidus);
    for (std::size_t k = lastSolidus; k < out.size();) {
      std::size_t length = cp932::characterLength(out.c_str() + k);
      if (length == 0) break;
      spaced += out.compare(k, 2, kFullWidthSolidus) == 0 ? std::string(kFullWidthSpace) : out.substr(k, length);
      k += length;
    }
    return spaced;
  }

  // 281 becomes 280: $A, $D, $S, $T as $A, $B, $D, $F; other subfields are dropped.
  void seriesAs280(const Field& field) {
    std::string line = "280";
    for (const Subfield& subfield : field.subfields) {
      // The subfields keep their source order. $F of 281 is dropped here because REC_collectNotes
      // carries it into the 350 notes, and the new $F holds what was $T.
      const char* code = subfield.is('A') ? "A" : subfield.is('D') ? "B" : subfield.is('S') ? "D"
                       : subfield.is('T') ? "F" : nullptr;
      if (code != nullptr) line += std::string("$") + code + subfield.value;
    }
    writeNormalized(line);
  }

  static std::string codesCtoB(const std::string& text) {
    std::string out = text;
    for (std::size_t i = 3; i < out.size();) {
      std::size_t length = cp932::characterLength(out.c_str() + i);
      if (length == 0) break;
      // The code is replaced in place, so offsets and length stay the same, and a $B already
      // present is left alone.
      if (out[i] == '$' && i + 1 < out.size() && out[i + 1] == 'C') out[i + 1] = 'B';
      i += length;
    }
    return out;
  }

  void classesWithoutEdition(const Field& field) {
    std::vector<Subfield> kept;
    for (const Subfield& subfield : field.subfields) {
      if (!subfield.is('V')) kept.push_back(subfield);
    }
    destination_.writeLine("677" + convert::joinSubfields(kept));
  }

  // Held by reference: the lines and the destination must outlive the converter.
  const std::vector<std::string>& lines_;
  convert::OutputText& destination_;
  // Stays 0 until a 001 line is met, and 0 falls below both key limits of the contents note.
  long long recordKey_ = 0;
  NoteTable notes_;
  // Stays set after the notes are written, so a later title line cannot start a second gathering;
  // notesPending_ alone is cleared.
  bool noteStartSet_ = false;
  bool notesPending_ = false;
  std::size_t noteStart_ = 0;
};

}  // namespace

int REC_convert1981(const convert::SourceText& source, convert::OutputText& destination) {
  // The 2002 stage writes into a work buffer of the intermediate record's size.
  std::vector<char> work(kIntermediateRecordSize);
  convert::OutputText stage(work.data(), work.size(), false);
  REC_convert2002(source, stage, 1981);
  // The split has to wait until the 2002 stage has finished, since the notes look ahead over all
  // the lines.
  convert::SourceText staged = convert::splitLines(work.data(), work.size());
  Converter1981(staged.lines, destination).run();
  return 0;
}

}  // namespace talvo
