// Private profile (INI) files on POSIX with the semantics of the Windows profile functions.
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_fold.h"

namespace platform {

namespace {

// Reads and edits INI files as lists of lines. Each call parses the file afresh. A write loads the
// lines with their own endings, changes one key or section and saves the whole list through
// writeLines, so comments and unrecognised lines survive. profileGetInt parses the text that
// profileGetString delivers.
struct Line {
  std::string text;    // without its line end
  std::string ending;  // "\r\n", "\n" or "" for a last line without one
};

// A UTF-8 byte-order mark that an editor put before the first section: skipped on reading,
// written back unchanged.
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// False means the file could not be opened; an empty file gives true and no lines.
bool readLines(const char* file, std::vector<Line>& lines, bool* byteOrderMark = nullptr) {
  lines.clear();
  if (byteOrderMark) *byteOrderMark = false;
  std::FILE* f = file ? std::fopen(file, "rb") : nullptr;
  if (!f) return false;
  std::string content;
  char chunk[8192];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
  std::fclose(f);
  std::size_t pos = 0;
  if (content.compare(0, 3, kUtf8ByteOrderMark) == 0) {
    pos = 3;
    if (byteOrderMark) *byteOrderMark = true;
  }
  while (pos < content.size()) {
    std::size_t lf = content.find('\n', pos);
    Line line;
    if (lf == std::string::npos) {
      line.text = content.substr(pos);
      pos = content.size();
    } else {
      line.text = content.substr(pos, lf - pos);
      line.ending = "\n";
      pos = lf + 1;
    }
    // "a\r\n" was cut at the line feed to "a\r"; moving the "\r" over gives text "a" and ending
    // "\r\n".
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.ending = "\r" + line.ending;
    }
    lines.push_back(line);
  }
  return true;
}

// A section header "[name]" (blanks allowed around); returns false for other lines.
bool sectionName(const std::string& text, std::string& name) {
  std::string t = trimBlanks(text);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = t.find(']');
  // "[ Main ] x" gives "Main"; without a closing bracket the rest of the line is the name.
  name = trimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// A "key=value" line; comment lines (';') and lines without '=' are not keys.
bool keyValue(const std::string& text, std::string& key, std::string& value) {
  std::string t = trimBlanks(text);
  if (t.empty() || t[0] == ';') return false;
  // The first '=' splits, so "a=b=c" is key "a" with value "b=c".
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = trimBlanks(t.substr(0, eq));
  value = trimBlanks(t.substr(eq + 1));
  return !key.empty();
}

// Removes one matching pair of quotes, single or double. Values are trimmed before this, so blanks
// inside the quotes survive.
std::string unquote(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

std::size_t copyOut(const std::string& value, char* dest, std::size_t size) {
  if (!dest || size == 0) return 0;
  // One byte is kept for the terminator: "hello" with size 4 stores "hel" and returns 3.
  std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(dest, value.data(), n);
  dest[n] = 0;
  return n;
}

std::string defaultText(const char* def) {
  std::string d = def ? def : "";
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
  return d;
}

// Writes the lines to a new file beside file and moves it over file, keeping the old file's
// permissions (the new file would otherwise be readable by its owner only).
bool writeLines(const char* file, const std::vector<Line>& lines, bool byteOrderMark) {
  std::string temp = std::string(file) + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  struct stat old;
  if (stat(file, &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) {
    close(fd);
    std::remove(name.data());
    return false;
  }
  // From here the stream owns fd, so fclose closes it and a separate close would be wrong.
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    std::remove(name.data());
    return false;
  }
  bool ok = !byteOrderMark || std::fwrite(kUtf8ByteOrderMark, 1, 3, f) == 3;
  for (const Line& line : lines) {
    if (std::fwrite(line.text.data(), 1, line.text.size(), f) != line.text.size() ||
        std::fwrite(line.ending.data(), 1, line.ending.size(), f) != line.ending.size())
      ok = false;
  }
  // fclose flushes buffered bytes and can fail on a full disk, so its result must be known before
  // the rename replaces the old file.
  if (std::fclose(f) != 0) ok = false;
  if (ok && std::rename(name.data(), file) != 0) ok = false;
  if (!ok) std::remove(name.data());
  return ok;
}

}  // namespace

std::size_t profileGetString(const char* section, const char* key, const char* def, char* dest,
                             std::size_t size, const char* file) {
  std::vector<Line> lines;
  if (section && key && readLines(file, lines)) {
    bool inSection = false;
    std::string name, k, v;
    for (const Line& line : lines) {
      if (sectionName(line.text, name)) {
        // Set anew at each header, so a later section of the same name is searched too.
        inSection = equalsIgnoreCase(name, section);
        continue;
      }
      // The first matching key wins. An empty value is returned as empty; def is not used for it.
      if (inSection && keyValue(line.text, k, v) && equalsIgnoreCase(k, trimBlanks(key)))
        return copyOut(unquote(v), dest, size);
    }
  }
  return copyOut(defaultText(def), dest, size);
}

int profileGetInt(const char* section, const char* key, int def, const char* file) {
  char buffer[256];
  // With "" as default, a length of 0 covers both a missing key and an empty value.
  if (profileGetString(section, key, "", buffer, sizeof buffer, file) == 0) return def;
  const char* p = buffer;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16, p += 2;
  else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) base = 8, p += 2;
  else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) base = 2, p += 2;
  unsigned long value = 0;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else break;
    // Ends the number at the first digit outside the base: "12abc" gives 12, "0x1F" gives 31 and
    // "0b102" gives 2.
    if (digit >= base) break;
    value = value * base + digit;
  }
  // Keeps the low 32 bits, so 4294967295 comes back as -1. Negating while unsigned avoids signed
  // overflow for -2147483648.
  unsigned int bits = static_cast<unsigned int>(value);
  return negative ? static_cast<int>(0u - bits) : static_cast<int>(bits);
}

bool profileWriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !file) return false;
  std::vector<Line> lines;
  bool byteOrderMark = false;
  // A missing file leaves lines empty and is created by writeLines later.
  readLines(file, lines, &byteOrderMark);
  // New lines take the ending of the first line, or "\r\n" when there is none to copy.
  std::string ending = lines.empty() || lines.front().ending.empty() ? "\r\n" : lines.front().ending;
  // Without this, a line appended after an unterminated last line would run into it.
  if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;

  // Find the section and the end of its lines.
  std::size_t begin = lines.size(), end = lines.size();
  std::string name, k, v;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!sectionName(lines[i].text, name)) continue;
    if (begin == lines.size()) {
      if (equalsIgnoreCase(name, section)) begin = i;
    } else {
      end = i;
      break;
    }
  }

  if (!key) {  // delete the whole section
    // Deleting something absent succeeds without rewriting the file.
    if (begin == lines.size()) return true;
    lines.erase(lines.begin() + begin, lines.begin() + end);
    return writeLines(file, lines, byteOrderMark);
  }
  std::string wantedKey = trimBlanks(key);
  if (begin == lines.size()) {
    if (!value) return true;
    lines.push_back({"[" + std::string(section) + "]", ending});
    lines.push_back({wantedKey + "=" + value, ending});
    return writeLines(file, lines, byteOrderMark);
  }
  // Starts at the header, so a section without keys gets its new line right below it. With keys at
  // 1 and 2 and a blank line at 3, the new key goes in at 3 and the blank line stays behind it.
  std::size_t lastKey = begin;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (!keyValue(lines[i].text, k, v)) continue;
    if (equalsIgnoreCase(k, wantedKey)) {
      if (value) lines[i].text = wantedKey + "=" + value;
      else lines.erase(lines.begin() + i);
      return writeLines(file, lines, byteOrderMark);
    }
    lastKey = i;
  }
  if (!value) return true;
  lines.insert(lines.begin() + lastKey + 1, {wantedKey + "=" + value, ending});
  return writeLines(file, lines, byteOrderMark);
}

}  // namespace platform
