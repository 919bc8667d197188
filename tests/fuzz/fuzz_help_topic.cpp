// Fuzz target: a help topic record and its coded text. The first byte is
// the topic's line count from the index; the rest is the record as read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "project/text_coding.h"
#include "ui/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int lineCount = data[0];
  const uint8_t* record = data + 1;
  const int n = size - 1 > size_t(HELP_RECORD_LIMIT) ? HELP_RECORD_LIMIT : int(size - 1);
  // The record is copied so that reading past what was read is caught.
  std::vector<uint8_t> bytes(record, record + n);
  HelpTopicRecord topic;
  if (!parseHelpTopic(bytes.data(), n, lineCount, &topic)) return 0;
  if (topic.references.size() > size_t(HELP_MAX_REFERENCES) || topic.textOffset < 5 ||
      topic.textLength < 0 || topic.textOffset + topic.textLength > n)
    std::abort();
  for (const HelpReference& r : topic.references)
    if (r.line >= lineCount || r.firstCol > r.lastCol || r.lastCol >= HELP_TEXT_WIDTH) std::abort();
  std::vector<uint8_t> text(bytes.begin() + topic.textOffset,
                            bytes.begin() + topic.textOffset + topic.textLength);
  std::vector<uint8_t> area(EXPAND_AREA_SIZE, 0);
  decodeText(text.data(), int(text.size()), HELP_TEXT_WIDTH, area.data(), EXPAND_AREA_SIZE);
  return 0;
}
