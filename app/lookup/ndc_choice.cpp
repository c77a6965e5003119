// NDC look-up decisions: opening key, level names, descend key, returned text, NDC field.
#include "app/lookup/ndc_choice.h"

#include <cstdio>

#include "shared/cp932.h"

namespace app {

namespace {

// Turns key and field strings into the NDC dialog's opening position, descend key and answer,
// without touching a window. The dialog path runs from ndcOpening through ndcRowText and
// ndcDescendKey to ndcChoiceText. The search field path calls ndcFieldKey first and passes its
// result, with the dialog's answer, to ndcFieldAfterChoice. The functions share no state that
// changes, and class numbers are reduced to their leading digits throughout.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string leadingDigits(const std::string& text, std::size_t most) {
  std::size_t n = 0;
  while (n < text.size() && n < most && isDigit(text[n])) ++n;
  return text.substr(0, n);
}

bool isTermSeparator(char c) { return c == '*' || c == '+'; }

}  // namespace

const char* ndcLevelName(int level) {
  static const char* const kNames[kNdcLevels] = {"一次区分", "二次区分", "三次区分", "四・五次区分"};
  return level >= 0 && level < kNdcLevels ? kNames[level] : "";
}

NdcOpening ndcOpening(const std::string& parameter) {
  NdcOpening opening;
  std::string key = cp932::cutAtBoundary(parameter, 4);
  for (std::size_t i = 0; i < key.size() && i < 3; ++i) {
    // A fresh NdcOpening also drops the rows already noted, so "91x" opens at the top with row 0
    // everywhere. The fourth character is not tested: "913." gives key "913" and rows 9, 1, 3.
    if (!isDigit(key[i])) return NdcOpening{};
    opening.rememberedRow[i] = key[i] - '0';
  }
  if (key.size() == 4) key.resize(3);
  opening.key = key;
  return opening;
}

std::string ndcRowText(const std::string& classNumber, const std::string& name) {
  char number[32];
  std::snprintf(number, sizeof number, "%-5s ", classNumber.c_str());
  return number + name;
}

std::string ndcDescendKey(const std::string& rowText) {
  if (rowText.size() < 7 || rowText[0] == 'E') return std::string();
  // The digits end at the padding blank, so a row for "91" yields "91" and not five characters.
  return leadingDigits(rowText, 5);
}

std::string ndcChoiceText(const std::vector<std::string>& classNumbers, bool exact) {
  std::string text;
  // The length is tested before a class is added, so the finished text can run past the limit by
  // one entry.
  for (std::size_t i = 0; i < classNumbers.size() && text.size() <= kNdcResultLimit; ++i) {
    const std::string& number = classNumbers[i];
    // Digits stop at the first other character: "913.6" becomes "913", and "913/" when exact.
    std::string value = leadingDigits(number, number.size());
    if (value.empty() && !number.empty() && number[0] == 'E') value = "E";
    if (i > 0) text += '+';
    text += value;
    if (exact) text += '/';
  }
  return text;
}

NdcFieldKey ndcFieldKey(const std::string& fieldText, bool firstTerm) {
  NdcFieldKey field;
  // For an empty or all-blank field find_last_not_of returns npos, and adding 1 wraps it to 0,
  // which gives an empty text.
  field.text = fieldText.substr(0, fieldText.find_last_not_of(' ') + 1);
  std::size_t termStart = 0;
  for (std::size_t i = 0; i < field.text.size(); i += cp932::characterLength(field.text.c_str() + i)) {
    if (!isTermSeparator(field.text[i])) continue;
    if (firstTerm) break;
    termStart = i + 1;
  }
  // For "913+210" the last term gives key "210" and insertAt 4, so the answer "21/" makes
  // "913+21/". With firstTerm insertAt is 0 and the answer replaces the whole field, later terms
  // included.
  field.insertAt = firstTerm ? 0 : termStart;
  std::string term = field.text.substr(termStart);
  for (std::size_t i = 0; i < term.size(); ++i) {
    if (isTermSeparator(term[i])) {
      term.resize(i);
      break;
    }
  }
  field.key = cp932::cutAtBoundary(term, 4);
  return field;
}

std::string ndcFieldAfterChoice(const NdcFieldKey& field, const std::string& choice) {
  std::string text = field.text.substr(0, field.insertAt) + choice;
  if (text.size() <= kNdcFieldMax) return text;
  // The search starts at index 254, so what remains is below the limit; the separator goes
  // together with the term it introduced.
  const std::size_t separator = text.find_last_of("*+", kNdcFieldMax - 1);
  if (separator != std::string::npos) return text.substr(0, separator);
  return cp932::cutAtBoundary(text, kNdcFieldMax);
}

}  // namespace app
