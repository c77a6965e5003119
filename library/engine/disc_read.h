// Cached reads of disc data: the three readers, the current read function and record bytes.
//
// Every index, posting and record byte is read through discRead with one of three readers:
//   treeReader   4096-byte window, own cache, reload    upper levels, records, header
//   leafReader  10240-byte window, shared cache, reload  leaf scans, postings
//   browseReader 10240-byte window, shared cache, sliding  browsing forward and backward
// Reads that do not fit in the data present fail with -1; nothing is read past a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_header.h"
#include "engine/disc_integrity.h"
#include "platform/file_map.h"

namespace talvo {

struct EngineContext;

// The file-read layer: every byte the engine reads from a disc file goes through readAt, so
// tests can inject failing or short reads and benchmarks can count reads and bytes.
struct FileReadLayer {
  // Reads up to length bytes at position into destination. Returns the number of bytes read
  // (fewer only at the end of the file), or -1 when the seek or the read fails.
  long long (*readAt)(void* user, std::FILE* file, disc::DiscPosition position, void* destination,
                      std::size_t length);
  void* user;
};

// The layer that reads with the C runtime (fseek/fread, 64-bit positions).
const FileReadLayer& systemFileReadLayer();

enum class DiscReader { Tree, Leaf, Browse };

// One window cache: which handle filled it, the 2048-aligned base of its window (-1 = empty),
// and how many bytes of the window are valid (fewer at the end of the file).
struct ReadCache {
  std::vector<unsigned char> window;
  std::FILE* handle = nullptr;
  disc::DiscPosition base = -1;
  std::size_t valid = 0;
};

// The size of one open file, as the plausibility checks use it (-1 = unknown).
struct FileSize {
  std::FILE* file;
  disc::DiscPosition bytes;
};

// The blocks of one file whose entries of entrySize bytes were found in key order, one bit
// per block, so that a block is checked once while its handle stays open.
struct OrderedBlocks {
  std::FILE* file;
  int entrySize;
  std::vector<std::uint64_t> checked;
};

// Memory maps of the files read through the system layer, made on a file's first read and
// kept while its handle stays open (resetCaches forgets them). A file that cannot be mapped
// keeps an empty map and is read through its handle.
struct MappedFile {
  std::FILE* file;
  platform::FileMap map;
};
class FileMaps {
 public:
  FileMaps() = default;
  FileMaps(const FileMaps&) = delete;
  FileMaps& operator=(const FileMaps&) = delete;
  ~FileMaps() { clear(); }
  void clear() {
    for (MappedFile& mapped : files) platform::unmapFile(mapped.map);
    files.clear();
  }
  std::vector<MappedFile> files;
};

// Reader state of a Context (lives in DatabaseState).
struct DiscReadState {
  ReadCache tree;  // treeReader
  ReadCache leaf;  // leafReader and browseReader
  DiscReader current = DiscReader::Tree;
  const FileReadLayer* layer = nullptr;  // null = systemFileReadLayer()
  // Set when a read of an open file failed (the layer reported an error, not the end of the
  // data); the search clears it before it starts and fails when it finds it set.
  bool readFailed = false;
  // Set by reportDamage when a read found bytes no builder writes; damage says what and where.
  bool damaged = false;
  std::string damage;
  std::vector<FileSize> sizes;  // of the files read since the handles last changed
  std::vector<OrderedBlocks> ordered;  // fixed-width index blocks found in order, as long as sizes
  FileMaps maps;
  DiscIntegrity integrity;       // block checksums of the open files, when present
};

// The files and decoded header of the open disc database.
struct OpenDisc {
  bool open = false;
  std::string dataPath;               // as stored (may begin with '*')
  std::FILE* mainFile = nullptr;      // <base>
  std::FILE* recordFile = nullptr;    // <base>.hdd, or null
  std::FILE* extensionFile = nullptr;  // <base>.EXT, or null
  std::FILE* extensionPostings = nullptr;  // <base>.EXZ, or null
  std::FILE* recordOverride = nullptr;  // a member's record file chosen by the cross search
  DiscHeader header;
  disc::IndexDescriptor descriptors[disc::kIndexSlotCount] = {};
};

// The open disc of ctx, or null when no disc database is open.
OpenDisc* currentDisc(EngineContext& ctx);

// Installs the file-read layer of ctx (null restores the system layer); empties the caches.
void setFileReadLayer(EngineContext& ctx, const FileReadLayer* layer);

// Chooses the reader that discRead uses from now on.
void selectReader(EngineContext& ctx, DiscReader reader);

// DiscRead: reads exactly length bytes at position of handle through the current reader.
// Returns 0, or -1 on a failing read, a null handle, a negative position, or data that ends
// before position + length.
int discRead(EngineContext& ctx, std::FILE* handle, void* destination, disc::DiscPosition position,
             std::size_t length);
// The same under the name the engine's documentation uses.
inline int DiscRead(EngineContext& ctx, std::FILE* handle, void* destination, disc::DiscPosition position,
                    std::size_t length) {
  return discRead(ctx, handle, destination, position, length);
}
int treeReader(EngineContext& ctx, std::FILE* handle, void* destination, disc::DiscPosition position,
               std::size_t length);
int leafReader(EngineContext& ctx, std::FILE* handle, void* destination, disc::DiscPosition position,
               std::size_t length);
int browseReader(EngineContext& ctx, std::FILE* handle, void* destination, disc::DiscPosition position,
                 std::size_t length);

// Empties both caches and forgets the file sizes, the blocks found in order and the maps; called whenever a handle may change
// (before a file is closed, when another is chosen).
void resetCaches(EngineContext& ctx);

// Empties both caches at the start of a search. File sizes and maps of the open files stay;
// a map whose file no longer has the mapped size is dropped with the size, so that a file
// rewritten in place is read through its handle again.
void emptyCachesForSearch(EngineContext& ctx);

// The bytes of file from position straight from its memory map, or null when the file is not
// mapped (an installed read layer reads everything itself), position lies outside it, or (with
// an integrity file) a block of the range is damaged; available receives their number: up to
// the file's end, or with an integrity file up to the end of the block that holds byte
// position + wanted - 1, every block of them checked.
const unsigned char* mappedBytes(EngineContext& ctx, std::FILE* file, disc::DiscPosition position,
                                 std::size_t wanted, std::size_t& available);

// Bytes in file when it is mapped, else -1.
disc::DiscPosition mappedFileSize(EngineContext& ctx, std::FILE* file);

// Reads 1-4 bytes at position through the current reader as a big-endian number;
// -1 on failure or for a length outside 1-4.
long long readNumberAt(EngineContext& ctx, std::FILE* handle, disc::DiscPosition position, int length);

// The file holding slot's index data (<base>.EXT for an extended slot), the file holding its
// postings (<base>.EXZ for an extended slot when open), and the record file in use (a cross
// search override, else <base>.hdd when open, else the main data file). Null when absent.
std::FILE* indexFile(const OpenDisc& disc, int slot);
std::FILE* postingFile(const OpenDisc& disc, int slot);
std::FILE* recordFileOf(const OpenDisc& disc);

// Convenience reads of the open disc for the index search: tree blocks (treeReader), leaf data
// and postings (leafReader), browsing (browseReader). Each selects its reader; 0 or -1.
int readTreeBytes(EngineContext& ctx, int slot, disc::DiscPosition position, void* destination, std::size_t length);
int readLeafBytes(EngineContext& ctx, int slot, disc::DiscPosition position, void* destination, std::size_t length);
int readPostingBytes(EngineContext& ctx, int slot, disc::DiscPosition position, void* destination, std::size_t length);
int readBrowseBytes(EngineContext& ctx, int slot, disc::DiscPosition position, void* destination, std::size_t length);

// Reads length bytes of the stored record at a record address through treeReader from the
// record file in use. When no record file is open: -1 and the message
// "CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません" in the library's message buffer.
int readRecordBytes(EngineContext& ctx, disc::RecordAddress address, void* buffer, std::size_t length);

// Makes file the record file of later record reads (the cross search's member files); null
// returns to the open disc's own. Returns the previous override. Empties the caches.
std::FILE* selectRecordFile(EngineContext& ctx, std::FILE* file);

// Uncached family on a plain file (the NDC table file): seek and read up to length bytes
// (a short read at end of file is not a failure; returns the bytes read, -1 on failure),
// an n-byte (1-4) big-endian number at a position (-1 on failure or short data), and a block
// pointer at a position decoded to its position (-1 on failure).
long long readFileAt(EngineContext& ctx, std::FILE* file, disc::DiscPosition position, void* destination,
                     std::size_t length);
long long readFileNumberAt(EngineContext& ctx, std::FILE* file, disc::DiscPosition position, int length);
disc::DiscPosition readFileBlockPointer(EngineContext& ctx, std::FILE* file, disc::DiscPosition position);

}  // namespace talvo
