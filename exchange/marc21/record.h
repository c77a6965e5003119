// A MARC 21 bibliographic record in memory: leader, control fields and data fields, all UTF-8.
#pragma once
#include <string>
#include <vector>

namespace marc21 {

struct Subfield {
  char code = 'a';
  std::string value;
};

// A control field (tag below 010) carries data; a data field carries indicators and subfields.
struct Field {
  std::string tag;
  std::string data;
  char indicator1 = ' ';
  char indicator2 = ' ';
  std::vector<Subfield> subfields;

  bool isControl() const { return tag < "010"; }
};

struct Record {
  std::string leader;  // 24 characters; lengths and base address are filled by the writers
  std::vector<Field> fields;

  // The data of the first control field with this tag, "" when there is none.
  std::string control(const std::string& tag) const;
};

// Size limits of ISO 2709 with the MARC 21 entry map (5-digit record length, 4-digit field length).
constexpr std::size_t kIsoRecordMax = 99999;
constexpr std::size_t kIsoFieldMax = 9999;

}  // namespace marc21
