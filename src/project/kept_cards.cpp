#include "project/kept_cards.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "editor/card_file.h"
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
  size_t need = path.size() + size_t(loadBufferBytes);
  if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < need) {
    blocks.emplace_back();
    blocks.back().reserve(need > BLOCK_BYTES ? need : BLOCK_BYTES);
  }
  std::vector<uint8_t>& block = blocks.back();
  Kept& k = slots[slot];
  k.block = uint32_t(blocks.size() - 1);
  k.at = uint32_t(block.size());
  k.pathBytes = uint16_t(path.size());
  k.bytes = uint16_t(loadBufferBytes);
  k.kept = true;
  block.insert(block.end(), path.begin(), path.end());
  block.insert(block.end(), loadBuffer, loadBuffer + loadBufferBytes);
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
  std::memcpy(loadBuffer, at + k.pathBytes, k.bytes);
  if (k.bytes < LOAD_BUFFER_SIZE) loadBuffer[k.bytes] = 0;
  loadBufferBytes = k.bytes;
  return loadCard(READ_FROM_BUFFER, path->c_str(), window);
}

void releaseKeptCards() {
  keeping = false;
  std::vector<Kept>().swap(slots);
  std::vector<std::vector<uint8_t>>().swap(blocks);
}
