// Dialog templates of the program looked up by name, with a walk of the resource directory.
#include "app/screens/dialog_template.h"

#include <cctype>
#include <cstring>

namespace app {

namespace {

// Compares a counted UTF-16 resource name, which has no terminator, with an ASCII name, ignoring
// case. The length decides first: "DETAILS_DLG" with 11 characters never matches "DETAILSR_DLG"
// with 12.
bool sameName(const IMAGE_RESOURCE_DIR_STRING_U* entry, const char* name) {
  std::size_t length = std::strlen(name);
  if (entry->Length != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    WCHAR c = entry->NameString[i];
    // Characters above 0x7F are refused before the cast cuts them to a byte; U+0141 would
    // otherwise pass for "A" (0x41).
    if (c > 0x7F || std::toupper(static_cast<unsigned char>(c)) != std::toupper(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

// The entries follow directly after the directory header, the named ones before the numbered ones.
const IMAGE_RESOURCE_DIRECTORY_ENTRY* entriesOf(const IMAGE_RESOURCE_DIRECTORY* directory) {
  return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(directory + 1);
}

// Descends the three levels of the resource tree: type, name, language. An HINSTANCE is the
// address the module is loaded at, so image-relative addresses are simply added to it.
const DLGTEMPLATE* walkResources(HINSTANCE instance, const char* name) {
  const BYTE* image = reinterpret_cast<const BYTE*>(instance);
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
  if (resources.VirtualAddress == 0) return nullptr;
  const BYTE* root = image + resources.VirtualAddress;
  // Offsets inside the tree count from its root, and their top bit only marks a subdirectory.
  // Masking removes it: 0x80000018 leads to offset 0x18.
  auto directoryAt = [root](DWORD offset) {
    return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(root + (offset & 0x7FFFFFFF));
  };
  const IMAGE_RESOURCE_DIRECTORY* types = directoryAt(0);
  int typeCount = types->NumberOfNamedEntries + types->NumberOfIdEntries;
  for (int t = 0; t < typeCount; ++t) {
    const IMAGE_RESOURCE_DIRECTORY_ENTRY& type = entriesOf(types)[t];
    if (type.NameIsString || type.Id != 5 /* RT_DIALOG */ || !type.DataIsDirectory) continue;
    const IMAGE_RESOURCE_DIRECTORY* names = directoryAt(type.OffsetToData);
    // Stopping at the named count skips the numbered entries, which have no string to compare.
    for (int n = 0; n < names->NumberOfNamedEntries; ++n) {
      const IMAGE_RESOURCE_DIRECTORY_ENTRY& entry = entriesOf(names)[n];
      const auto* text = reinterpret_cast<const IMAGE_RESOURCE_DIR_STRING_U*>(root + entry.NameOffset);
      if (!entry.DataIsDirectory || !sameName(text, name)) continue;
      const IMAGE_RESOURCE_DIRECTORY* languages = directoryAt(entry.OffsetToData);
      if (languages->NumberOfNamedEntries + languages->NumberOfIdEntries == 0) return nullptr;
      // Takes the first language listed. The data entry is found relative to the root, but the
      // address inside it is relative to the image, hence the different bases of these two lines.
      const auto* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(root + entriesOf(languages)[0].OffsetToData);
      return reinterpret_cast<const DLGTEMPLATE*>(image + data->OffsetToData);
    }
  }
  return nullptr;
}

}  // namespace

// Asks the system first and walks the tree only when that finds or loads nothing. The result
// points into the loaded module, so the caller must not free it.
const DLGTEMPLATE* dialogTemplate(HINSTANCE instance, const char* name) {
  if (HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(5))) {
    if (HGLOBAL loaded = LoadResource(instance, found)) return static_cast<const DLGTEMPLATE*>(LockResource(loaded));
  }
  return walkResources(instance, name);
}

}  // namespace app
