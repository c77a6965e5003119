// Reading the replies of the web search service: the status line, the login and database
// list lines, the records of a search reply. Every reader stays inside the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvo {

// Sizes of the reply fields that are kept.
constexpr int kLoginValueSize = 10;
constexpr int kLoginIdentifierSize = 15;
constexpr int kWebDatabaseIdSize = 10;
constexpr int kWebDatabaseNameSize = 32;
// Longest raw record body a search reply may carry.
constexpr long kWebRecordBodyMax = 32768;

// Roles a database list line can give.
constexpr long kWebRoleDvd2 = 1;
constexpr long kWebRoleCurrentEdition2 = 2;
constexpr long kWebRolePelko = 4;

// Offset just past the first line of the reply (its line feed), or length without one.
std::size_t afterStatusLine(const char* reply, std::size_t length);

// The lines after the status line, without their line ends (CR LF or LF); an empty last
// piece after the final line feed is not a line.
std::vector<std::string> replyLines(const char* reply, std::size_t length);

// The text after the first line of a ":MSG" reply; empty for any other reply.
std::string replyMessage(const char* reply, std::size_t length);

// The number after the first "/" of a status line (the matching records); 0 without one.
long matchingRecords(const std::string& statusLine);

struct LoginReply {
  unsigned long grantedMask = 0;  // 0 = refused; nothing else is then taken
  std::string loginValue1;
  std::string loginValue2;
  long userIdentifier = 0;
  std::string loginIdentifier;    // taken only with a user identifier
};
LoginReply parseLoginReply(const std::string& line);

struct WebDatabaseLine {
  std::string identifier;  // empty = not a database line
  std::string name;
  long extendedItems = 0;
  long role = 0;
};
WebDatabaseLine parseDatabaseLine(const std::string& line);

// Reads length bytes at position into destination; false when they are not all there.
using ReplyReader = std::function<bool(long position, unsigned char* destination, std::size_t length)>;

// One record found in a search reply.
struct WebRecordSpot {
  long position = 0;      // of its length word
  long recordNumber = 0;  // the packed record number before the count trailer; 0 = none
};

// Walks the records of a search reply from position first (just after the status line) in a
// reply of size bytes: each is a 2-byte big-endian length L (counting itself) and L - 2
// bytes. Stops at the first record whose length is out of range (L - 2 below 1 or above
// 32,768) or that is not whole, or after wanted records. Returns what it found.
std::vector<WebRecordSpot> scanSearchRecords(const ReplyReader& read, long size, long first, long wanted);

// The record number of a raw record (length word included): eight packed decimal digits
// before its two-byte count trailer; 0 when the record is too short or the digits are not
// decimal.
long rawRecordNumber(const unsigned char* record, std::size_t length);

}  // namespace talvo
