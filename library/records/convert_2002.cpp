// The 2002 revision conversion: release numbers (071) and map numbers (918) become notes in
// 350, and fields the revision does not carry are dropped or reduced.
#include "records/chr_convert.h"
#include "records/convert_revisions.h"

namespace talvo {
namespace {

using convert::Field;
using convert::Subfield;

// The note text gathered from 071 and 918 of the whole record.
std::string collectReleaseNotes(const convert::SourceText& source) {
  std::string note;
  for (const std::string& line : source.lines) {
    int tag = convert::tagOf(line);
    if (tag != 71 && tag != 918) continue;
    Field field = convert::parseField(line, convert::kValueLimit2002);
    for (const Subfield& subfield : field.subfields) {
      // Stays null for a subfield the note does not take, such as $C of 918 or anything but $A of
      // 071, and that subfield is then passed over.
      const char* label = nullptr;
      if (tag == 71) {
        if (subfield.is('A')) label = "発売番号:";
      } else if (subfield.is('A')) {
        label = "UTM区画番号:";
      } else if (subfield.is('B')) {
        label = "全国地方公共団体ｺｰﾄﾞ:";
      } else if (subfield.is('D')) {
        label = "各国国内海図番号:";
      } else if (subfield.is('E')) {
        label = "国際海図番号:";
      }
      // Each labelled subfield opens its own $A, so a 918 with $A5 and $B7 adds two notes, in the
      // order they stand in the record.
      if (label != nullptr) note += std::string("$A") + label + subfield.value;
    }
  }
  return note;
}

// 071 and 918 are listed because collectReleaseNotes carries their text over into the note; the
// other tags leave nothing behind.
bool omitted(int tag) {
  return tag == 5 || tag == 71 || tag == 123 || tag == 590 || tag == 770 || tag == 909 || tag == 918;
}

void writeNormalized(std::string line, convert::OutputText& destination, bool normalize) {
  if (normalize) CHR_normalizeField(line, 0);
  destination.writeLine(line);
}

// 010 keeps only its $A subfields.
void isbnOnly(const Field& field, convert::OutputText& destination) {
  // Spelled out because tagText(10) would give "10" and lose the leading zero.
  std::string line = "010";
  bool any = false;
  for (const Subfield& subfield : field.subfields) {
    if (!subfield.is('A')) continue;
    line += "$A" + subfield.value;
    any = true;
  }
  if (any) destination.writeLine(line);
}

// 281-283 drop their second and later $X; each value normalised with the field's tag.
void seriesWithoutExtraReadings(const Field& field, convert::OutputText& destination, bool normalize) {
  std::string line = convert::tagText(field.tag);
  bool any = false;
  bool readingSeen = false;
  for (const Subfield& subfield : field.subfields) {
    if (subfield.is('X')) {
      // Only this $X is passed over; the subfields after it are still copied.
      if (readingSeen) continue;
      readingSeen = true;
    }
    std::string value = subfield.value;
    if (normalize) CHR_normalizeField(value, field.tag);
    line += "$" + subfield.code + value;
    any = true;
  }
  if (any) destination.writeLine(line);
}

// 650 and 658 lose their $3 subfields; what remains is a link field.
void subjectWithoutCodes(Field field, convert::OutputText& destination, int parameter) {
  std::vector<Subfield> kept;
  for (Subfield& subfield : field.subfields) {
    if (!subfield.is('3')) kept.push_back(std::move(subfield));
  }
  // A field made up of $3 alone gives no line at all, not a bare tag.
  if (kept.empty()) return;
  field.subfields = std::move(kept);
  REC_emitLinkField(field, destination, parameter);
}

}  // namespace

int REC_convert2002(const convert::SourceText& source, convert::OutputText& destination, int parameter) {
  const bool normalize = parameter == 0;
  // Gathered in a pass of its own because 350 is written before the loop gets to 918.
  std::string note = collectReleaseNotes(source);
  for (const std::string& line : source.lines) {
    int tag = convert::tagOf(line);
    // The note is still unwritten here when no 350 came before this line, so one is made now to
    // keep the tag order. The test stands before omitted() so that a dropped line, such as 590 or
    // 918 itself, still triggers it.
    if (!note.empty() && tag > 350) {
      destination.writeLine("350" + note);
      note.clear();
    }
    if (omitted(tag)) continue;
    if (tag == 350) {
      writeNormalized(line + note, destination, normalize);
      // Cleared so that neither a second 350 nor the first tag above 350 writes the note again.
      note.clear();
    } else if (tag == 10) {
      // Must be caught before the tag < 251 branch, which would copy the line whole.
      isbnOnly(convert::parseField(line, convert::kValueLimit2002), destination);
    } else if (tag >= 281 && tag <= 283) {
      seriesWithoutExtraReadings(convert::parseField(line, convert::kValueLimit2002), destination, normalize);
    } else if (tag == 650 || tag == 658) {
      // Likewise tested ahead of the 551-799 branch, which would keep the $3 subfields.
      subjectWithoutCodes(convert::parseField(line, convert::kValueLimit2002), destination, parameter);
    } else if (tag < 251 || tag == 801) {
      destination.writeLine(line);
    } else if (tag >= 551 && tag <= 799) {
      REC_emitLinkField(convert::parseField(line, convert::kValueLimit2002), destination, parameter);
    } else {
      // Left for this branch are 251-550 without 281-283 and 350, then 800 and the tags from 802
      // up that are not omitted.
      writeNormalized(line, destination, normalize);
    }
  }
  return 0;
}

}  // namespace talvo
