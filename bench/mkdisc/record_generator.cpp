// Synthetic record generator: value pools from the sample and seeded recombination.
#include "bench/mkdisc/record_generator.h"

#include <cstdio>

#include "tools/mkdisc/index_entries.h"

namespace mkdisc {

namespace {

// splitmix64: a small, well-mixed generator whose stream depends only on the seed.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Draws one value and moves state on, so each call changes what later draws give. The pool must
// not be empty, because its size is the divisor; loadValuePools sees to that.
template <typename T>
const T& pick(const std::vector<T>& pool, std::uint64_t& state) {
  state = mix(state);
  return pool[state % pool.size()];
}

std::string field(const SourceRecord& record, int tag) {
  const Field* f = record.find(tag);
  return f ? f->content : std::string();
}

// An ISBN-10 with a valid check character for the synthetic number n (publisher prefix 4-9).
std::string isbnFor(std::uint64_t n) {
  std::string digits = "49";
  char body[16];
  // Seven digits are kept, so the numbers repeat after ten million records.
  std::snprintf(body, sizeof body, "%07llu", static_cast<unsigned long long>(n % 10000000ull));
  digits += body;
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (10 - i) * (digits[static_cast<std::size_t>(i)] - '0');
  // The outer % 11 turns 11 into 0 when the sum divides evenly. For n = 1 the digits are
  // 490000001, the weighted sum is 40 + 81 + 2 = 123, the remainder is 2 and the check character
  // is 9.
  const int check = (11 - sum % 11) % 11;
  return digits + (check == 10 ? 'X' : static_cast<char>('0' + check));
}

}  // namespace

std::vector<std::string> defaultSampleFiles() {
  const std::string dir = TALVO_SAMPLE_DIR;
  return {dir + "/dvd.txt", dir + "/current.txt", dir + "/older.txt"};
}

bool loadValuePools(const std::vector<std::string>& sampleFiles, ValuePools& pools, std::string& error) {
  for (const std::string& path : sampleFiles) {
    TaggedFileReader reader(path, InputEncoding::cp932);
    SourceRecord record;
    while (reader.next(record, error)) {
      const std::string title = field(record, 251);
      // Title and 551 content are stored as a pair, so a recombined record gets the 551 that
      // belongs to its title. A record without a 251 still adds to the other pools.
      if (!title.empty()) pools.titles.emplace_back(title, field(record, 551));
      for (const Field& f : record.fields) {
        if (f.tag == 751) pools.authors.push_back(f.content);
        if (f.tag == 350) pools.notes.push_back(f.content);
        for (const auto& [code, value] : subfieldsOf(f.content)) {
          if (f.tag == 270 && code == 'B') pools.publishers.push_back(value);
          if (f.tag == 677 && code == 'A') pools.classes.push_back(value);
          if (f.tag == 299 && code == 'A') pools.series.push_back(value);
        }
      }
    }
    // next returns false both at the end of a file and on failure, and a filled error tells the
    // two apart.
    if (!error.empty()) return false;
  }
  if (pools.titles.empty() || pools.authors.empty() || pools.publishers.empty() || pools.classes.empty()) {
    error = "the sample files give no titles, authors, publishers or classes to recombine";
    return false;
  }
  // Notes and series may be missing from the samples. One stand-by value each keeps pick from
  // dividing by zero.
  if (pools.notes.empty()) pools.notes.push_back("$A底本: 不明");
  if (pools.series.empty()) pools.series.push_back("叢書");
  return true;
}

// Keeps a reference to pools, so the caller must keep them alive and unchanged while records are
// made.
RecordGenerator::RecordGenerator(const ValuePools& pools, long count, std::uint64_t seed)
    : pools_(pools), count_(count), seed_(seed) {}

bool RecordGenerator::rewind(std::string&) {
  // Going back to 0 is enough to replay the same records, since make depends on the index and not
  // on earlier calls.
  position_ = 0;
  return true;
}

bool RecordGenerator::next(SourceRecord& record, std::string& error) {
  error.clear();
  if (position_ >= count_) return false;
  record = make(position_++);
  return true;
}

SourceRecord RecordGenerator::make(long index) const {
  // The state comes from the seed and the index alone. Every draw below continues from it, so
  // adding, removing or moving one changes the fields drawn after it.
  std::uint64_t state = mix(seed_ ^ mix(static_cast<std::uint64_t>(index)));
  SourceRecord record;
  record.number = index + 1;
  record.firstLine = 0;
  auto add = [&](int tag, const std::string& content) { record.fields.push_back({tag, content}); };
  char number[32];
  std::snprintf(number, sizeof number, "%08ld", index + 1);
  add(1, number);
  state = mix(state);
  if (state % 10 < 4) add(10, "$A" + isbnFor(static_cast<std::uint64_t>(index)));
  // The modulo keeps the number at eight digits: it runs from 30000000 to 99999999 and then starts
  // again.
  std::snprintf(number, sizeof number, "$AJP$B%08ld", 30000000L + index % 70000000L);
  add(20, number);
  state = mix(state);
  // Gives years from 1868 to 2022. The month is taken from higher bits of the same state, so it
  // does not simply follow the year.
  const int year = 1868 + static_cast<int>(state % 155);
  const int month = 1 + static_cast<int>((state >> 20) % 12);
  char coded[64];
  std::snprintf(coded, sizeof coded, "$A%04d%02d01 %04d        0JPN 1312     ", year, month, year);
  add(100, coded);
  state = mix(state);
  const bool translated = state % 8 == 0;
  // One record in eight counts as translated, and half of those get eng: a state of 16 gives eng,
  // 8 gives fre and 9 gives jpn alone.
  add(101, translated ? (state % 16 == 0 ? "$Ajpn$Ceng" : "$Ajpn$Cfre") : "$Ajpn");
  const auto& title = pick(pools_.titles, state);
  add(251, title.first);
  char date[32];
  std::snprintf(date, sizeof date, "$D%d.%d", year, month);
  add(270, "$B" + pick(pools_.publishers, state) + date);
  state = mix(state);
  if (state % 3 == 0) add(299, "$A" + pick(pools_.series, state));
  add(350, pick(pools_.notes, state));
  if (!title.second.empty()) add(551, title.second);
  add(677, "$A" + pick(pools_.classes, state));
  add(751, pick(pools_.authors, state));
  state = mix(state);
  // One record in five gets a second author, which may turn out to be the same as the first.
  if (state % 5 == 0) add(751, pick(pools_.authors, state));
  return record;
}

std::string taggedText(const SourceRecord& record) {
  std::string text;
  char tag[8];
  for (const Field& field : record.fields) {
    // Tags are padded to three digits, so tag 1 is written as 001.
    std::snprintf(tag, sizeof tag, "%03d", field.tag);
    text += tag + field.content + "\n";
  }
  return text + "\n";
}

}  // namespace mkdisc
