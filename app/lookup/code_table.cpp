// Parsing the agency and language code tables and choosing the row a list opens at.
#include "app/lookup/code_table.h"

#include <cstdio>

#include "shared/cp932.h"

namespace app {

namespace {

const char kSectionMark[] = "●";  // 0x81 0x9C

// The next line of text from position at, as read through the line buffer.
std::string nextLine(const std::string& text, std::size_t& at) {
  const std::size_t end = text.find('\n', at);
  std::string raw = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? text.size() : end + 1;
  std::size_t cut = 0;
  while (cut < raw.size() && static_cast<unsigned char>(raw[cut]) >= 0x20 && raw[cut] != 0x7F) ++cut;
  raw.resize(cut);
  raw = cp932::cutAtBoundary(raw, kCodeLineBuffer - 1);
  // A lead byte without its trail byte is not part of the line.
  std::size_t i = 0;
  while (i < raw.size()) i += cp932::isLeadByte(static_cast<unsigned char>(raw[i])) ? 2 : 1;
  if (i > raw.size()) raw.pop_back();
  return raw;
}

CodeEntry entryOf(const std::string& line, CodeTableKind kind) {
  const std::size_t nameOffset = kind == CodeTableKind::agency ? 4 : 5;
  CodeEntry entry;
  entry.line = line;
  entry.code = cp932::cutAtBoundary(line, kCodeSize);
  entry.name = line.size() > nameOffset ? line.substr(nameOffset) : std::string();
  // A name that would start on the trail byte of a character of the code column starts after it.
  std::size_t i = 0;
  while (i < nameOffset && i < line.size()) i += cp932::isLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
  if (i > nameOffset && !entry.name.empty()) entry.name.erase(0, 1);
  return entry;
}

}  // namespace

CodeTable parseCodeTable(const std::string& text, CodeTableKind kind) {
  CodeTable table;
  int section = kind == CodeTableKind::agency ? -1 : 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string line = nextLine(text, at);
    if (line.empty()) break;
    if (kind == CodeTableKind::agency && line.compare(0, 2, kSectionMark) == 0) {
      ++section;
      continue;
    }
    if (section < 0 || section >= kAgencySections) continue;
    table.sections[section].push_back(entryOf(line, kind));
  }
  return table;
}

bool loadCodeTable(const std::string& path, CodeTableKind kind, CodeTable& table) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  table = parseCodeTable(text, kind);
  return true;
}

CodeTablePosition agencyOpening(const CodeTable& table, const std::string& key) {
  CodeTablePosition position;
  if (key.empty()) return position;
  for (int section = 0; section < kAgencySections; ++section) {
    const auto& entries = table.sections[section];
    for (std::size_t row = 0; row < entries.size(); ++row) {
      if (entries[row].line.compare(0, key.size(), key) == 0) return {section, static_cast<int>(row)};
    }
  }
  return position;
}

int rowWithFirstByte(const std::vector<CodeEntry>& entries, const std::string& key) {
  if (key.empty()) return 0;
  for (std::size_t row = 0; row < entries.size(); ++row) {
    if (!entries[row].line.empty() && entries[row].line[0] == key[0]) return static_cast<int>(row);
  }
  return 0;
}

std::string rowText(const CodeEntry& entry) { return entry.code + " " + entry.name; }

std::string chosenCode(const std::string& codeColumn) { return codeColumn.substr(0, kCodeSize); }

}  // namespace app
