// The form encoding of request values and the readable form of a body in the request log.
#pragma once

#include <string>

namespace talvo {

// Every byte stays when it is one of * - . 0-9 @ A-Z _ a-z or the blank; every other byte
// (each byte of a two-byte character too) becomes "%" and two lower-case hex digits.
std::string formEncode(const std::string& text);

// The body as the request log shows it: "%xx" back to its byte ("%26" and "%3d" and "+" to
// blanks), single-byte letters upper-cased, two-byte characters kept. A login or logout body
// ("UCHK=", "UCLS=") is cut before its first comma, so that no password or login identifier
// is written.
std::string logForm(const std::string& body);

}  // namespace talvo
