// MARCXML reading: a small XML tokenizer for the elements of the format, strict about the rest.
#include "marc21/marcxml_reader.h"

#include <cctype>
#include <cstring>

#include "marc21/text_from_utf8.h"

namespace marc21 {
namespace {

// Reads MARCXML one record at a time from a text held in memory, with position_ as the cursor that
// the parsing methods share and move. next opens the document on its first call, then reads one
// record per call through record, which uses startTag, text, element and endTag. A fault inside a
// record gives Step::Bad and skipRecord moves on, so later records can still be read; a fault in
// the surrounding document gives Step::Fatal and ends the reading. The open root and record tags
// are kept because namespace lookup needs their declarations.
const char kMarcNamespace[] = "http://www.loc.gov/MARC21/slim";

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool nameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// code must already have passed xmlCharacter, which keeps out surrogates and values above
// 0x10FFFF. 0x3042 takes the three-byte branch and becomes E3 81 82.
void appendUtf8(unsigned long code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Characters XML 1.0 allows.
bool xmlCharacter(unsigned long code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// at may equal the text's size, which simply does not match, but must not exceed it, because
// compare then throws. The methods keep position_ within that limit.
bool startsAt(const std::string& text, std::size_t at, const char* what) {
  return text.compare(at, std::strlen(what), what) == 0;
}

}  // namespace

// Always returns false, so a caller can report and leave in one statement. It does not move
// position_.
bool MarcXmlReader::fail(ReadProblem& problem, std::size_t offset, std::string message) const {
  problem.offset = offset;
  problem.message = std::move(message);
  return false;
}

// Takes the longest run of name characters, colon included, and judges it afterwards: "1a" is
// refused, yet position_ already stands behind it.
bool MarcXmlReader::name(std::string& out) {
  const std::size_t start = position_;
  while (position_ < text_.size() && nameCharacter(text_[position_])) ++position_;
  out = text_.substr(start, position_ - start);
  return !out.empty() && !std::isdigit(static_cast<unsigned char>(out[0])) && out[0] != '-' && out[0] != '.';
}

// Whitespace, comments and processing instructions between elements.
bool MarcXmlReader::skipMisc(ReadProblem& problem) {
  for (;;) {
    while (position_ < text_.size() && space(text_[position_])) ++position_;
    // Comments must be tested before the plain "<!" below, which is also how they begin and which
    // is refused.
    if (startsAt(text_, position_, "<!--")) {
      const std::size_t end = text_.find("-->", position_ + 4);
      if (end == std::string::npos) return fail(problem, position_, "a comment that is not closed");
      position_ = end + 3;
    } else if (startsAt(text_, position_, "<?")) {
      const std::size_t end = text_.find("?>", position_ + 2);
      if (end == std::string::npos) return fail(problem, position_, "a processing instruction that is not closed");
      position_ = end + 2;
    } else if (startsAt(text_, position_, "<!")) {
      return fail(problem, position_, "a document type declaration or other markup MARCXML does not use");
    } else {
      return true;
    }
  }
}

bool MarcXmlReader::prolog(ReadProblem& problem) {
  // A UTF-8 byte order mark is stepped over, so that the XML declaration is still found right
  // behind it.
  if (startsAt(text_, 0, "\xEF\xBB\xBF")) position_ = 3;
  if (startsAt(text_, 0, "\xFF\xFE") || startsAt(text_, 0, "\xFE\xFF"))
    return fail(problem, 0, "the document is UTF-16; MARCXML is read in UTF-8");
  if (startsAt(text_, position_, "<?xml")) {
    const std::size_t end = text_.find("?>", position_);
    if (end == std::string::npos) return fail(problem, position_, "the XML declaration is not closed");
    const std::string declaration = text_.substr(position_, end - position_);
    const std::size_t encoding = declaration.find("encoding");
    // A declaration that names no encoding is accepted, since XML then defaults to UTF-8.
    if (encoding != std::string::npos) {
      const std::size_t quote = declaration.find_first_of("\"'", encoding);
      // The closing quote must be of the same kind as the opening one. If either is missing, the
      // name stays empty and is refused below.
      const std::size_t close = quote == std::string::npos ? quote : declaration.find(declaration[quote], quote + 1);
      std::string name = close == std::string::npos ? "" : declaration.substr(quote + 1, close - quote - 1);
      // Encoding names are compared without regard to case, so "utf-8" passes.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name != "UTF-8" && name != "UTF8")
        return fail(problem, position_ + encoding, "the document declares the encoding \"" + name + "\"; MARCXML is read in UTF-8");
    }
    position_ = end + 2;
  }
  return skipMisc(problem);
}

bool MarcXmlReader::reference(std::string& out, ReadProblem& problem) {
  const std::size_t start = position_;
  const std::size_t end = text_.find(';', position_);
  // The limit keeps a stray "&" from pairing with a semicolon far on in the text. The longest
  // plain reference, "&#x10FFFF;", has its semicolon 9 bytes after the "&" and fits.
  if (end == std::string::npos || end - start > 12) return fail(problem, start, "an \"&\" that does not begin a reference");
  const std::string body = text_.substr(start + 1, end - start - 1);
  position_ = end + 1;
  static const char* const kEntities[][2] = {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
  for (const auto& entity : kEntities)
    if (body == entity[0]) {
      out += entity[1];
      return true;
    }
  if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x';
    const std::string digits = body.substr(hex ? 2 : 1);
    unsigned long code = 0;
    bool ok = !digits.empty();
    for (char c : digits) {
      // Letters count as digits only after "#x". "&#x3042;" builds up 3, 48, 772 and 12354, which
      // is 0x3042.
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(c))
                            ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                            : -1;
      if (digit < 0) ok = false;
      else code = code * (hex ? 16u : 10u) + static_cast<unsigned long>(digit);
      // Once ok is false it stays false, so it does not matter if code wraps on the digits that
      // follow.
      if (code > 0x10FFFF) ok = false;
    }
    if (ok && xmlCharacter(code)) {
      appendUtf8(code, out);
      return true;
    }
    return fail(problem, start, "a character reference to a character XML does not allow: &" + body + ";");
  }
  return fail(problem, start, "the entity &" + body + "; (MARCXML has only those of XML)");
}

// Character data up to the next markup: references resolved, CR LF read as LF, CDATA taken.
bool MarcXmlReader::text(std::string& out, ReadProblem& problem) {
  out.clear();
  while (position_ < text_.size()) {
    const char c = text_[position_];
    if (c == '<') {
      // The "<" is left unread, so the caller can decide whether a start tag, an end tag or a
      // comment follows.
      if (!startsAt(text_, position_, "<![CDATA[")) return true;
      const std::size_t end = text_.find("]]>", position_ + 9);
      if (end == std::string::npos) return fail(problem, position_, "a CDATA section that is not closed");
      // The section is appended as it stands: an "&" in it is plain data and is not resolved. The
      // loop then goes on, so text on both sides of a section joins into one value.
      out.append(text_, position_ + 9, end - position_ - 9);
      position_ = end + 3;
      continue;
    }
    if (c == '&') {
      if (!reference(out, problem)) return false;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && !space(c)) return fail(problem, position_, "a control character XML does not allow");
    // CR LF gives one line feed because the LF is stepped over here; a CR alone also becomes a
    // line feed.
    if (c == '\r') {
      out.push_back('\n');
      if (startsAt(text_, position_ + 1, "\n")) ++position_;
    } else {
      out.push_back(c);
    }
    ++position_;
  }
  // The end of the document is no fault here; the caller finds it when the tag it looks for next
  // is absent.
  return true;
}

bool MarcXmlReader::startTag(Tag& tag, ReadProblem& problem) {
  tag = Tag();
  tag.offset = position_;
  if (position_ >= text_.size() || text_[position_] != '<') return fail(problem, position_, "text where an element was expected");
  ++position_;
  std::string qualified;
  if (!name(qualified)) return fail(problem, tag.offset, "a malformed start tag");
  const std::size_t colon = qualified.find(':');
  tag.prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
  tag.local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
  for (;;) {
    // Remembered to require whitespace before an attribute: in a="1"b="2" the position has not
    // moved when b is reached, and the tag is refused.
    const std::size_t before = position_;
    while (position_ < text_.size() && space(text_[position_])) ++position_;
    if (startsAt(text_, position_, "/>")) {
      position_ += 2;
      tag.empty = true;
      return true;
    }
    if (startsAt(text_, position_, ">")) {
      ++position_;
      return true;
    }
    Attribute attribute;
    if (position_ == before || !name(attribute.name)) return fail(problem, position_, "a malformed start tag <" + qualified + ">");
    while (position_ < text_.size() && space(text_[position_])) ++position_;
    if (!startsAt(text_, position_, "=")) return fail(problem, position_, "attribute " + attribute.name + " has no value");
    ++position_;
    while (position_ < text_.size() && space(text_[position_])) ++position_;
    // 0 stands for the end of the text and fails the quote test like any other wrong character.
    const char quote = position_ < text_.size() ? text_[position_] : 0;
    if (quote != '"' && quote != '\'') return fail(problem, position_, "attribute " + attribute.name + " is not quoted");
    ++position_;
    // The other kind of quote may stand inside the value. A "<" must be written as a reference,
    // whose result goes into the value without being tested again.
    while (position_ < text_.size() && text_[position_] != quote) {
      if (text_[position_] == '<') return fail(problem, position_, "a \"<\" inside attribute " + attribute.name);
      if (text_[position_] == '&') {
        if (!reference(attribute.value, problem)) return false;
      } else {
        attribute.value.push_back(text_[position_++]);
      }
    }
    if (position_ >= text_.size()) return fail(problem, tag.offset, "attribute " + attribute.name + " is not closed");
    ++position_;
    for (const Attribute& other : tag.attributes)
      if (other.name == attribute.name) return fail(problem, tag.offset, "attribute " + attribute.name + " is given twice");
    tag.attributes.push_back(std::move(attribute));
  }
}

// Expects the end tag at position_ exactly, with the same prefix as the start tag. A longer name
// such as "</records>" for an open "record" passes the prefix comparison but fails at the ">"
// test.
bool MarcXmlReader::endTag(const Tag& open, ReadProblem& problem) {
  const std::string qualified = open.prefix.empty() ? open.local : open.prefix + ":" + open.local;
  const std::string expected = "</" + qualified;
  if (!startsAt(text_, position_, expected.c_str()))
    return fail(problem, position_, "<" + qualified + "> is not closed here");
  position_ += expected.size();
  while (position_ < text_.size() && space(text_[position_])) ++position_;
  if (!startsAt(text_, position_, ">")) return fail(problem, position_, "a malformed end tag </" + qualified + ">");
  ++position_;
  return true;
}

// The pointer leads into tag.attributes and becomes invalid when that list grows, as it does in
// element. Null means the attribute is absent, which differs from an empty value.
const std::string* MarcXmlReader::attribute(const Tag& tag, const char* attributeName) const {
  for (const Attribute& attribute : tag.attributes)
    if (attribute.name == attributeName) return &attribute.value;
  return nullptr;
}

std::string MarcXmlReader::namespaceOf(const Tag& tag) const {
  const std::string declaration = tag.prefix.empty() ? "xmlns" : "xmlns:" + tag.prefix;
  // The nearest declaration wins: the element itself, then the open record, then the root. These
  // are the only scopes searched, so a declaration on a datafield does not reach its subfields.
  for (const Tag* scope : {&tag, &recordTag_, &root_})
    if (const std::string* uri = attribute(*scope, declaration.c_str())) return *uri;
  // "\x01" can equal neither the empty string nor the MARC namespace, so marcElement refuses the
  // element.
  return tag.prefix.empty() ? "" : "\x01";  // an undeclared prefix
}

bool MarcXmlReader::marcElement(const Tag& tag, const char* local, ReadProblem& problem) const {
  if (tag.local != local) return fail(problem, tag.offset, "<" + tag.local + "> where <" + local + "> was expected");
  const std::string uri = namespaceOf(tag);
  // An element without any namespace is accepted; only a different one is refused.
  if (!uri.empty() && uri != kMarcNamespace)
    return fail(problem, tag.offset, "<" + tag.local + "> is not in the MARC21/slim namespace");
  for (const Attribute& attribute : tag.attributes) {
    std::size_t offset = 0;
    if (!validUtf8(attribute.value, offset)) return fail(problem, tag.offset, "attribute " + attribute.name + " is not valid UTF-8");
  }
  return true;
}

// The content of a leaf element (leader, controlfield, subfield) up to its end tag.
bool MarcXmlReader::element(Tag& tag, ReadProblem& problem) {
  std::string body;
  // A tag closed with "/>" has no content and no end tag to read, so its value is empty.
  if (!tag.empty) {
    const std::size_t start = position_;
    if (!text(body, problem)) return false;
    std::size_t offset = 0;
    // The raw source is checked rather than body, because resolved references and line ends change
    // the length. Only an offset into the source can be added to start to name the faulty byte.
    if (!validUtf8(text_.substr(start, position_ - start), offset))
      return fail(problem, start + offset, "<" + tag.local + "> holds text that is not valid UTF-8");
    // text stops at the first tag, so a child element inside a leaf is refused here.
    if (!endTag(tag, problem)) return false;
  }
  tag.attributes.push_back({"", std::move(body)});  // the content rides as a nameless attribute
  return true;
}

bool MarcXmlReader::record(const Tag& open, Record& out, ReadProblem& problem) {
  out = Record();
  bool leader = false;
  if (open.empty) return fail(problem, open.offset, "the record has no leader");
  for (;;) {
    std::string between;
    const std::size_t at = position_;
    if (!text(between, problem)) return false;
    for (char c : between)
      if (!space(c)) return fail(problem, at, "text between the elements of a record");
    if (!skipMisc(problem)) return false;
    // Any end tag leaves the loop; whether it is the record's own is tested by the endTag call at
    // the end.
    if (startsAt(text_, position_, "</")) break;
    Tag tag;
    if (!startTag(tag, problem)) return false;
    if (tag.local == "leader") {
      if (!marcElement(tag, "leader", problem) || !element(tag, problem)) return false;
      const std::string& value = tag.attributes.back().value;
      // The leader must come first and only once, so a second one or one after a field is refused.
      if (leader || !out.fields.empty()) return fail(problem, tag.offset, "a leader that is not the record's first element");
      if (value.size() != 24) return fail(problem, tag.offset, "the leader is " + std::to_string(value.size()) + " characters, not 24");
      out.leader = value;
      leader = true;
      continue;
    }
    const bool control = tag.local == "controlfield";
    // Whatever is neither a leader nor a controlfield has to be a datafield, so an unknown element
    // is refused here.
    if (!marcElement(tag, control ? "controlfield" : "datafield", problem)) return false;
    const std::string* fieldTag = attribute(tag, "tag");
    Field field;
    if (fieldTag == nullptr || fieldTag->size() != 3) return fail(problem, tag.offset, "<" + tag.local + "> without a three-character tag");
    for (char c : *fieldTag)
      if (!std::isalnum(static_cast<unsigned char>(c))) return fail(problem, tag.offset, "the tag \"" + *fieldTag + "\" is not letters or digits");
    // Copied now because element adds to tag.attributes, after which fieldTag may point to freed
    // memory.
    field.tag = *fieldTag;
    if (control) {
      if (!element(tag, problem)) return false;
      field.data = tag.attributes.back().value;
      out.fields.push_back(std::move(field));
      continue;
    }
    const std::string* first = attribute(tag, "ind1");
    const std::string* second = attribute(tag, "ind2");
    // The size counts bytes, so a character beyond ASCII, which takes at least two in UTF-8, is
    // refused as an indicator.
    if (first == nullptr || second == nullptr || first->size() != 1 || second->size() != 1)
      return fail(problem, tag.offset, "datafield " + field.tag + " without two one-character indicators");
    field.indicator1 = (*first)[0];
    field.indicator2 = (*second)[0];
    // A datafield closed with "/>" skips the loop and is stored with its indicators and no
    // subfields.
    while (!tag.empty) {
      std::string gap;
      const std::size_t gapAt = position_;
      if (!text(gap, problem)) return false;
      for (char c : gap)
        if (!space(c)) return fail(problem, gapAt, "text between the subfields of datafield " + field.tag);
      if (!skipMisc(problem)) return false;
      if (startsAt(text_, position_, "</")) {
        if (!endTag(tag, problem)) return false;
        break;
      }
      Tag sub;
      if (!startTag(sub, problem) || !marcElement(sub, "subfield", problem)) return false;
      const std::string* code = attribute(sub, "code");
      if (code == nullptr || code->size() != 1 || static_cast<unsigned char>((*code)[0]) <= 0x20 ||
          static_cast<unsigned char>((*code)[0]) >= 0x7F)
        return fail(problem, sub.offset, "a subfield of datafield " + field.tag + " without a one-character code");
      // Taken out before element is called, since its push_back may move the attributes and leave
      // code dangling.
      const char letter = (*code)[0];
      if (!element(sub, problem)) return false;
      field.subfields.push_back({letter, sub.attributes.back().value});
    }
    out.fields.push_back(std::move(field));
  }
  // Catches a record that holds fields but never a leader, or nothing at all.
  if (!leader) return fail(problem, open.offset, "the record has no leader");
  return endTag(open, problem);
}

// After a fault: past the end tag of the record, or to the next record's start tag.
void MarcXmlReader::skipRecord(const Tag& open) {
  const std::string qualified = open.prefix.empty() ? open.local : open.prefix + ":" + open.local;
  const std::size_t end = text_.find("</" + qualified, position_);
  const std::size_t nextStart = text_.find("<" + qualified, position_);
  if (end != std::string::npos && (nextStart == std::string::npos || end < nextStart)) {
    const std::size_t close = text_.find('>', end);
    position_ = close == std::string::npos ? text_.size() : close + 1;
  } else {
    position_ = nextStart == std::string::npos ? text_.size() : nextStart;
  }
  // Outside a collection there is no further record to go on to.
  if (!inCollection_) done_ = true;
}

MarcXmlReader::Step MarcXmlReader::next(Record& out, ReadProblem& problem) {
  if (done_) return Step::End;
  if (!started_) {
    started_ = true;
    // The comma expression sets done_ and then returns the step, so later calls give End rather
    // than parse on from a broken position.
    if (!prolog(problem) || !startTag(root_, problem)) return done_ = true, Step::Fatal;
    if (root_.local == "collection") {
      if (!marcElement(root_, "collection", problem)) return done_ = true, Step::Fatal;
      inCollection_ = !root_.empty;
      if (root_.empty) return done_ = true, Step::End;
    } else if (root_.local == "record") {
      // A document that is a single record has no collection around it. Its tag becomes
      // recordTag_, root_ is emptied, and position_ goes back to the tag so that the common code
      // below reads it again.
      recordTag_ = root_;
      root_ = Tag();
      position_ = recordTag_.offset;
    } else {
      fail(problem, root_.offset, "the document element is <" + root_.local + ">, not <collection> or <record>");
      return done_ = true, Step::Fatal;
    }
  }
  if (inCollection_) {
    std::string between;
    const std::size_t at = position_;
    if (!text(between, problem)) return done_ = true, Step::Fatal;
    for (char c : between)
      if (!space(c)) {
        fail(problem, at, "text between the records of the collection");
        return done_ = true, Step::Fatal;
      }
    if (!skipMisc(problem)) return done_ = true, Step::Fatal;
    if (startsAt(text_, position_, "</")) {
      // Comments and processing instructions may follow the closing tag; whatever else remains is
      // refused below.
      if (!endTag(root_, problem) || !skipMisc(problem)) return done_ = true, Step::Fatal;
      done_ = true;
      if (position_ < text_.size()) {
        fail(problem, position_, "content after the end of the collection");
        return Step::Fatal;
      }
      return Step::End;
    }
    // Also reached after skipRecord has run to the end of the text: a cut-off last record gives
    // Bad, and the next call gives Fatal.
    if (position_ >= text_.size()) {
      fail(problem, position_, "the collection is not closed");
      return done_ = true, Step::Fatal;
    }
  }
  recordStart_ = position_;
  // Counted before parsing, so faulty records are included in the number.
  ++records_;
  if (!startTag(recordTag_, problem) || !marcElement(recordTag_, "record", problem)) {
    // Going on needs a record's name to search for. If the tag's name was not read, or is not
    // "record", the whole document is given up.
    if (recordTag_.local != "record") return done_ = true, Step::Fatal;
    skipRecord(recordTag_);
    return Step::Bad;
  }
  // After Bad, out may hold the fields read before the fault and is not to be used as a record.
  if (!record(recordTag_, out, problem)) {
    skipRecord(recordTag_);
    return Step::Bad;
  }
  if (!inCollection_) {
    done_ = true;
    // done_ is already set, so content after the only record gives Fatal once and End from then
    // on, although the record itself was read.
    if (!skipMisc(problem)) return Step::Fatal;
    if (position_ < text_.size()) {
      fail(problem, position_, "content after the end of the record");
      return Step::Fatal;
    }
  }
  // Drops the finished record's namespace declarations, so that they are not found for anything
  // outside it.
  recordTag_ = Tag();
  return Step::Record;
}

}  // namespace marc21
