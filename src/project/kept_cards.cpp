#include "project/kept_cards.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "editor/card_file.h"
#include "platform/dos_fs.h"
#include "project/project.h"

namespace {

// Cards are kept one after another in large blocks rather than each in an
// allocation of its own: tens of thousands of small cards then cost
// little more than their bytes.
constexpr size_t BLOCK_BYTES = size_t(1) << 20;
constexpr size_t SLOTS = size_t(MAX_CARD_NUMBER) + 2;  // the cards, then the Homecard

struct Kept {
  uint32_t block = 0, at = 0;
  uint16_t pathBytes = 0, bytes = 0;
  bool kept = false;
};

bool keeping = false;
std::vector<Kept> slots;
std::vector<std::vector<uint8_t>> blocks;

size_t slotOf(int number) {
  if (number == HOMECARD) return SLOTS - 1;
  return number >= 0 && number <= MAX_CARD_NUMBER ? size_t(number) : SLOTS;
}

// Appends a card's path and bytes to `to`, a new block when the last is
// full: where they went.
Kept keepIn(std::vector<std::vector<uint8_t>>& to, const std::string& path, const uint8_t* bytes,
            int count) {
  size_t need = path.size() + size_t(count);
  if (to.empty() || to.back().capacity() - to.back().size() < need) {
    to.emplace_back();
    to.back().reserve(need > BLOCK_BYTES ? need : BLOCK_BYTES);
  }
  std::vector<uint8_t>& block = to.back();
  Kept k;
  k.block = uint32_t(to.size() - 1);
  k.at = uint32_t(block.size());
  k.pathBytes = uint16_t(path.size());
  k.bytes = uint16_t(count);
  k.kept = true;
  block.insert(block.end(), path.begin(), path.end());
  block.insert(block.end(), bytes, bytes + count);
  return k;
}

// Cards read ahead, as the reading threads leave them: each thread keeps
// its files in blocks of its own, and each file's place is its own slot.
struct ReadAhead {
  const std::vector<std::string>* paths;
  std::vector<std::vector<std::vector<uint8_t>>> blocks;  // by thread
  std::vector<Kept> files;
  std::vector<int> threadOf;
};

// A card file as read: kept only when loading it from the buffer gives
// what loading it from its file gives, a card of the current format
// (an older one has its codes translated as it loads).
void takeReadAhead(void* context, int thread, int file, const uint8_t* bytes, int count) {
  ReadAhead& r = *static_cast<ReadAhead*>(context);
  if (count < 3 || bytes[0] != FILE_MARK || bytes[2] != FILE_TYPE_CARD || isOlderFormat(bytes[1]))
    return;
  r.files[size_t(file)] = keepIn(r.blocks[size_t(thread)], (*r.paths)[size_t(file)], bytes, count);
  r.threadOf[size_t(file)] = thread;
}

constexpr int READ_AHEAD_THREADS = 4;

int loadFromKept(const Kept& k, const uint8_t* at, int window, const char* path) {
  std::memcpy(loadBuffer, at + k.pathBytes, k.bytes);
  if (k.bytes < LOAD_BUFFER_SIZE) loadBuffer[k.bytes] = 0;
  loadBufferBytes = k.bytes;
  return loadCard(READ_FROM_BUFFER, path, window);
}

}  // namespace

void startKeepingCards() {
  releaseKeptCards();
  slots.assign(SLOTS, Kept{});
  keeping = true;
}

void keepLoadedCard(int number, const std::string& path) {
  size_t slot = slotOf(number);
  if (!keeping || slot >= SLOTS || loadBufferBytes <= 0 || loadBufferBytes > LOAD_BUFFER_SIZE)
    return;
  slots[slot] = keepIn(blocks, path, loadBuffer, loadBufferBytes);
}

void readCardsAhead() {
  if (!keeping || !projectDirName[0]) return;
  std::set<std::string> present;
  for (std::string name : dosListDirectory(projectDirName, false, true)) {
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    present.insert(name);
  }
  std::vector<std::string> paths;
  std::vector<int> numbers;
  // The cards are found as a walk finds them, in directories that do
  // not change meanwhile.
  dosTrustRecentListings(true);
  for (int first = 0; first <= MAX_CARD_NUMBER; first += 100) {
    if (!present.count("D" + std::to_string(first / 100 + 1))) continue;
    const std::string dir = cardDirectory(first) + "\\";
    for (int n = first; n < first + 100 && n <= MAX_CARD_NUMBER; ++n) {
      std::string path = findCardFile(n);
      if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) continue;
      paths.push_back(std::move(path));
      numbers.push_back(n);
    }
  }
  dosTrustRecentListings(false);
  ReadAhead r{&paths, {}, {}, {}};
  r.blocks.resize(READ_AHEAD_THREADS);
  r.files.assign(paths.size(), Kept{});
  r.threadOf.assign(paths.size(), 0);
  dosReadFilesTogether(paths, LOAD_BUFFER_SIZE, READ_AHEAD_THREADS, takeReadAhead, &r);
  std::vector<uint32_t> firstBlock(READ_AHEAD_THREADS);
  for (size_t t = 0; t < r.blocks.size(); ++t) {
    firstBlock[t] = uint32_t(blocks.size());
    for (std::vector<uint8_t>& b : r.blocks[t]) blocks.push_back(std::move(b));
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    Kept k = r.files[i];
    if (!k.kept) continue;
    k.block += firstBlock[size_t(r.threadOf[i])];
    slots[size_t(numbers[i])] = k;
  }
}

void forgetKeptCard(int number) {
  size_t slot = slotOf(number);
  if (slot < slots.size()) slots[slot].kept = false;
}

int loadKeptCard(int number, int window, std::string* path) {
  size_t slot = slotOf(number);
  if (slot >= slots.size() || !slots[slot].kept) return -1;
  const Kept& k = slots[slot];
  const uint8_t* at = blocks[k.block].data() + k.at;
  path->assign(reinterpret_cast<const char*>(at), k.pathBytes);
  return loadFromKept(k, at, window, path->c_str());
}

int loadKeptCardFrom(int number, const std::string& path, int window) {
  size_t slot = slotOf(number);
  if (slot >= slots.size() || !slots[slot].kept) return -1;
  const Kept& k = slots[slot];
  const uint8_t* at = blocks[k.block].data() + k.at;
  if (k.pathBytes != path.size() || std::memcmp(at, path.data(), path.size()) != 0) return -1;
  return loadFromKept(k, at, window, path.c_str());
}

void releaseKeptCards() {
  keeping = false;
  std::vector<Kept>().swap(slots);
  std::vector<std::vector<uint8_t>>().swap(blocks);
}
