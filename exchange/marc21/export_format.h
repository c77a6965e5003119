// Download formats of records: the tagged text as delivered, or MARC 21 through the crosswalk.
#pragma once
#include <string>

namespace marc21 {

enum class ExportFormat { Tagged, Iso2709, MarcXml, Mnemonic };

// "tagged", "iso2709", "marcxml" or "mrk"; false for anything else.
bool parseExportFormat(const std::string& name, ExportFormat& format);
const char* exportFormatName(ExportFormat format);

// What a file of the format holds before the first record and after the last.
std::string exportStart(ExportFormat format);
std::string exportEnd(ExportFormat format);

// One record (tagged text, code page 932, as TL_Data returns it) in the format. Tagged: the
// text followed by one line end (records separated by an empty line). False, with out empty
// and error saying why, when the record cannot be expressed (ISO 2709 size limits).
bool exportRecord(ExportFormat format, const std::string& taggedText, std::string& out, std::string& error);

}  // namespace marc21
