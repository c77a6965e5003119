// The form encoding of request values and the readable form of a body in the request log.
#include "web/form_encoding.h"

#include "shared/cp932.h"

namespace talvo {

namespace {

bool keptAsIs(unsigned char byte) {
  return byte == '*' || byte == '-' || byte == '.' || byte == '@' || byte == '_' || byte == ' ' ||
         (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The result -1 lets logForm tell a character that is no hex digit from the digit 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string formEncode(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (char c : text) {
    // Without the unsigned conversion a byte from 0x80 up could be negative where char is signed,
    // and the shift below would index outside kHex. Byte 0x8A becomes "%8a".
    const auto byte = static_cast<unsigned char>(c);
    if (keptAsIs(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string logForm(const std::string& body) {
  std::string text = body;
  // "UCHK=12,pw" becomes "UCHK=12". When there is no comma, find returns npos and substr keeps the
  // whole body.
  if (startsWith(text, "UCHK=") || startsWith(text, "UCLS=")) text = text.substr(0, text.find(','));
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      const char byte = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      // A decoded "&" or "=" would look like one of the body's own separators in the log, so it is
      // shown as a blank; the separators that were sent unencoded stay visible.
      decoded += (byte == '&' || byte == '=') ? ' ' : byte;
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  // Upper-case the single-byte letters; a two-byte character (whose second byte may look
  // like a letter) is kept whole.
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // This pass runs after the decoding because two-byte characters sent as escapes exist as bytes
    // only then. Skipping the second byte keeps one such as 0x61 from being changed as if it were
    // "a".
    if (cp932::isLeadByte(static_cast<unsigned char>(decoded[i])) && i + 1 < decoded.size()) {
      ++i;
    } else if (decoded[i] >= 'a' && decoded[i] <= 'z') {
      decoded[i] = static_cast<char>(decoded[i] - 'a' + 'A');
    }
  }
  return decoded;
}

}  // namespace talvo
