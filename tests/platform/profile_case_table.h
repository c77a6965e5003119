// Cases for the profile functions, run against our POSIX implementation and, under Wine,
// against the system's own functions, so both give the same answers.
#pragma once

struct ProfileReadCase {
  const char* name;
  // Written byte for byte, so each row spells out its own line ends; an empty string makes an
  // empty file.
  const char* content;  // the file
  const char* section;
  const char* key;
  const char* def;
  // Counts the terminating zero: size 5 leaves four characters, "abcd". It must stay below the 128
  // bytes of the reading test's buffer, which also checks the byte just after it.
  unsigned size;
  const char* expected;
};

inline const ProfileReadCase kProfileReadCases[] = {
    {"plain value", "[Env]\r\nDataType=2002\r\n", "Env", "DataType", "x", 64, "2002"},
    {"section and key case", "[env]\r\ndatatype=7\r\n", "ENV", "DataType", "x", 64, "7"},
    {"blanks trimmed", "  [ Env ]  \r\n  Key  =   some value   \r\n", "Env", "Key", "x", 64, "some value"},
    {"quoted value", "[Edit]\r\nList=\"a,b, c \"\r\n", "Edit", "List", "x", 64, "a,b, c "},
    {"single quotes", "[Edit]\r\nList='a,b'\r\n", "Edit", "List", "x", 64, "a,b"},
    {"unbalanced quote kept", "[Edit]\r\nList=\"abc\r\n", "Edit", "List", "x", 64, "\"abc"},
    {"missing key gives default", "[Env]\r\nA=1\r\n", "Env", "B", "dflt", 64, "dflt"},
    {"missing section gives default", "[Env]\r\nA=1\r\n", "Web", "A", "dflt", 64, "dflt"},
    {"default loses trailing blanks", "", "Env", "A", "dflt  ", 64, "dflt"},
    {"empty value is not the default", "[Env]\r\nA=\r\n", "Env", "A", "dflt", 64, ""},
    {"truncated to size - 1", "[Env]\r\nA=abcdefghij\r\n", "Env", "A", "", 5, "abcd"},
    {"key in another section", "[One]\r\nA=1\r\n[Two]\r\nA=2\r\n", "Two", "A", "", 64, "2"},
    {"LF line ends", "[Env]\nA=lf\n", "Env", "A", "", 64, "lf"},
    {"value with equals sign", "[Env]\r\nA=b=c\r\n", "Env", "A", "", 64, "b=c"},
    {"Japanese value", "[CD-ROM]\r\nName=国立図書館\r\n", "CD-ROM", "Name", "", 64, "国立図書館"},
    {"first of duplicate keys", "[Env]\r\nA=1\r\nA=2\r\n", "Env", "A", "", 64, "1"},
    {"comment line is not a key", "[Env]\r\n;A=1\r\n", "Env", "A", "none", 64, "none"},
    {"UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[CD-ROM]\r\nTLDVDPath=D:\\TALVODV\r\n",
     "CD-ROM", "TLDVDPath", "NO", 64, "D:\\TALVODV"},
};

struct ProfileIntCase {
  const char* name;
  const char* value;  // null = key missing
  int def;
  int expected;
};

// Unlike the string function, an empty value gives the default here. Text without leading digits
// gives 0 and not the default, "12ab" stops at 12, and 0x10 is read as hex, 16.
inline const ProfileIntCase kProfileIntCases[] = {
    {"decimal", "42", 7, 42},   {"negative", "-3", 7, -3},      {"missing", nullptr, 7, 7},
    {"empty", "", 7, 7},        {"trailing text", "12ab", 7, 12}, {"not a number", "abc", 7, 0},
    {"leading blanks", "  9", 7, 9}, {"hex", "0x10", 7, 16},
};

// A key written into a file an editor saved as UTF-8 with a byte-order mark: the file before and
// after writing [Env] CRLF=1; the mark stays in front.
inline const char kByteOrderMarkFile[] = "\xEF\xBB\xBF[Env]\r\nDataType=2009\r\n";
inline const char kByteOrderMarkFileWritten[] = "\xEF\xBB\xBF[Env]\r\nDataType=2009\r\nCRLF=1\r\n";
