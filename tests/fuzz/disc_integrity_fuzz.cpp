// Fuzz target: damage to a built database with its integrity file; every search and record read
// either reports the damage or gives exactly the intact database's answer.
//
// Once per process the native tlmkdisc builds a small database (main data file, record file,
// integrity file) in the scratch folder, and the answers of a few searches and the bytes of
// every record they find are taken from the intact files. The input then describes damage:
// groups of six bytes | file (1) | position (4) | value (1) |, where value XORs the byte at the
// position, or value 0 cuts the file there. The damaged copies are served through the engine's
// file-read layer, the integrity file stays as built; a fresh engine opens the database and runs
// the searches again.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/disc_damage.h"
#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "engine/standalone_host.h"
#include "fuzz_support.h"
#include "talvo.h"

namespace {

using namespace talvo;
using Bytes = std::vector<unsigned char>;

using fuzzsupport::require;

// ASCII records and requests: the same bytes in every character set.
const char* const kRequests[] = {
    "0,,\"Smith\"",                       // an author of ten
    "0,\"library\"",                      // a title word of twenty
    "1,\"star\",\"Brown\"",               // ORed items
    "0,\"library\",,,,,,,,,,,\"1960 1980\"",  // with the year filter
    "0,,,,,,,,\"30000007\"",              // a JP number
};
constexpr const char* kFileNames[] = {"TALVODV", "TALVODV.hdd"};
constexpr int kFileCount = 2;

struct Answer {
  int result = 0;
  std::vector<std::int32_t> hits;
  std::vector<Bytes> records;  // empty where the record could not be read
};

struct Fixture {
  std::string path;  // main data file
  Bytes intact[kFileCount];
  ino_t inodes[kFileCount] = {};
  std::vector<Answer> baseline;
};

Bytes readAll(const std::string& path) {
  Bytes bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    unsigned char chunk[8192];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
  }
  return bytes;
}

// Builds the database with the native builder; exits when it cannot (build the native preset first).
std::string buildDatabase() {
  const std::string folder = fuzzsupport::scratchFileName("disc-integrity-fuzz");
  const std::string builder = std::string(TALVO_SOURCE_DIR) + "/build/native/bin/tlmkdisc";
  std::string records;
  const char* const authors[] = {"Smith, John", "Brown, Anne", "Clark, Paul", "Young, Mary", "Adams, Ruth"};
  for (int i = 1; i <= 50; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    records += std::string("001") + number + "\n020$AJP$B" + std::to_string(30000000 + i) + "\n101$Aeng\n";
    records += std::string("251$A") + (i % 2 ? "A library history " : "The star story ") + std::to_string(i) + "\n";
    records += "270$BPress$D" + std::to_string(1950 + i % 50) + "\n751$A" + authors[i % 5] + "\n\n";
  }
  const std::string input = folder + "/records.txt";
  if (std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()) != 0) std::exit(1);
  std::FILE* out = std::fopen(input.c_str(), "wb");
  require(out != nullptr);
  std::fwrite(records.data(), 1, records.size(), out);
  std::fclose(out);
  const std::string command = "'" + builder + "' --quiet --no-word-analysis --record-file --output '" + folder +
                              "' '" + input + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "disc_integrity_fuzz: %s failed (build the native preset first)\n", builder.c_str());
    std::exit(1);
  }
  return folder + "/TALVODV";
}

// The damaged images, served in place of the files' bytes; a handle is known by its file's inode.
struct Images {
  ino_t inodes[kFileCount] = {};
  const Bytes* bytes[kFileCount] = {};
  static long long readAt(void* user, std::FILE* file, disc::DiscPosition position, void* destination,
                          std::size_t length) {
    const auto* images = static_cast<const Images*>(user);
    struct stat status {};
    if (file == nullptr || fstat(fileno(file), &status) != 0) return -1;
    for (int i = 0; i < kFileCount; ++i) {
      if (images->inodes[i] != status.st_ino) continue;
      const Bytes& image = *images->bytes[i];
      if (position < 0) return -1;
      if (static_cast<std::size_t>(position) >= image.size()) return 0;
      const std::size_t got = std::min(length, image.size() - static_cast<std::size_t>(position));
      std::memcpy(destination, image.data() + position, got);
      return static_cast<long long>(got);
    }
    return systemFileReadLayer().readAt(nullptr, file, position, destination, length);
  }
};

ino_t inodeOf(const std::string& path) {
  struct stat status {};
  require(stat(path.c_str(), &status) == 0);
  return status.st_ino;
}

bool open(EngineContext& ctx, const std::string& path) {
  DatabaseState& db = ctx.databases;
  if (prepareSearchEngine(ctx) != 0) return false;
  db.table.resize(1);
  db.table[0].location = path;
  if (openDisc(ctx, path, true) != 0) return false;
  db.current = 1;
  db.currentDataPath = path;
  return true;
}

Bytes readRecord(EngineContext& ctx, std::int32_t address) {
  unsigned char length[2];
  if (readRecordBytes(ctx, address, length, 2) != 0) return {};
  Bytes record(((length[0] << 8) | length[1]) & 0x7FFF);
  if (record.size() < 2 || readRecordBytes(ctx, address, record.data(), record.size()) != 0) return {};
  return record;
}

Answer ask(EngineContext& ctx, const char* request) {
  Answer answer;
  answer.result = searchCommand(ctx, request);
  for (int hit = 1; hit <= keptHitCount(ctx.search); ++hit) {
    answer.hits.push_back(hitAddress(ctx.search, hit));
    answer.records.push_back(readRecord(ctx, answer.hits.back()));
  }
  return answer;
}

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.path = buildDatabase();
    for (int i = 0; i < kFileCount; ++i) {
      const std::string file = f.path.substr(0, f.path.size() - 7) + kFileNames[i];
      f.intact[i] = readAll(file);
      f.inodes[i] = inodeOf(file);
    }
    StandaloneEngine engine;
    require(open(engine.context, f.path));
    require(!engine.context.databases.reader.integrity.files.empty());  // the integrity file is there
    for (const char* request : kRequests) {
      f.baseline.push_back(ask(engine.context, request));
      require(f.baseline.back().result > 0);
      for (const Bytes& record : f.baseline.back().records) require(!record.empty());
    }
    releaseSearchEngine(engine.context);
    return f;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& f = fixture();
  Bytes damaged[kFileCount] = {f.intact[0], f.intact[1]};
  bool changed = false;
  for (std::size_t at = 0; at + 6 <= size && at < 6 * 16; at += 6) {
    Bytes& file = damaged[data[at] % kFileCount];
    if (file.empty()) continue;
    std::uint32_t position = 0;
    for (int i = 1; i <= 4; ++i) position = (position << 8) | data[at + i];
    position %= static_cast<std::uint32_t>(file.size());
    if (data[at + 5] == 0) {
      file.resize(position);
    } else {
      file[position] ^= data[at + 5];
    }
    changed = true;
  }
  if (!changed) return 0;

  Images images;
  for (int i = 0; i < kFileCount; ++i) {
    images.inodes[i] = f.inodes[i];
    images.bytes[i] = &damaged[i];
  }
  const FileReadLayer layer{Images::readAt, &images};
  StandaloneEngine engine;
  EngineContext& ctx = engine.context;
  setFileReadLayer(ctx, &layer);
  if (!open(ctx, f.path)) {
    // Refused when opened: only for damage it found and said so.
    require(damageFound(ctx));
    require(ctx.host.messageText() == kDamagedDatabaseMessage);
  } else {
    for (std::size_t r = 0; r < sizeof kRequests / sizeof kRequests[0]; ++r) {
      ctx.host.messageText().clear();
      const Answer answer = ask(ctx, kRequests[r]);
      const Answer& intact = f.baseline[r];
      if (answer.result == TALVO_SEARCH_FAILED) {
        require(ctx.host.messageText() == kDamagedDatabaseMessage);
        continue;
      }
      require(answer.result == intact.result);
      require(answer.hits == intact.hits);
      for (std::size_t i = 0; i < answer.records.size(); ++i) {
        // A record either reads as it was built or its read reported the damage.
        if (answer.records[i].empty()) {
          require(damageFound(ctx));
        } else {
          require(answer.records[i] == intact.records[i]);
        }
      }
    }
  }
  releaseSearchEngine(ctx);
  setFileReadLayer(ctx, nullptr);
  return 0;
}
