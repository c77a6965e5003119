// Download formats: one entry point for tlsearch and the application.
#include "marc21/export_format.h"

#include "marc21/crosswalk.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_writer.h"
#include "marc21/mnemonic_writer.h"

namespace marc21 {

// Turns a format name into an enumerator and a tagged record into the bytes of that format. Tagged
// text passes through unconverted, while the other three formats run it through crosswalk first
// and differ only in the writer. A caller puts exportStart before the records and exportEnd after
// them; both are empty except for MARCXML.
bool parseExportFormat(const std::string& name, ExportFormat& format) {
  if (name == "tagged") format = ExportFormat::Tagged;
  else if (name == "iso2709") format = ExportFormat::Iso2709;
  else if (name == "marcxml") format = ExportFormat::MarcXml;
  else if (name == "mrk") format = ExportFormat::Mnemonic;
  else return false;
  return true;
}

const char* exportFormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::Tagged: return "tagged";
    case ExportFormat::Iso2709: return "iso2709";
    case ExportFormat::MarcXml: return "marcxml";
    case ExportFormat::Mnemonic: return "mrk";
  }
  // Reached only by a value that is none of the four enumerators.
  return "tagged";
}

std::string exportStart(ExportFormat format) { return format == ExportFormat::MarcXml ? marcXmlStart() : ""; }

std::string exportEnd(ExportFormat format) { return format == ExportFormat::MarcXml ? marcXmlEnd() : ""; }

// out is cleared before taggedText is read, so the two must not be the same string. Only the ISO
// 2709 writer can refuse a record here.
bool exportRecord(ExportFormat format, const std::string& taggedText, std::string& out, std::string& error) {
  out.clear();
  switch (format) {
    case ExportFormat::Tagged:
      out = taggedText + "\n";
      return true;
    case ExportFormat::Iso2709:
      return writeIso2709(crosswalk(taggedText), out, error);
    case ExportFormat::MarcXml:
      out = marcXmlRecord(crosswalk(taggedText));
      return true;
    case ExportFormat::Mnemonic:
      out = mnemonicRecord(crosswalk(taggedText));
      return true;
  }
  return false;
}

}  // namespace marc21
