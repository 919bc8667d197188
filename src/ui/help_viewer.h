// The help file and its viewer.
#pragma once
#include <cstdint>
#include <vector>

constexpr char HELP_FILE_NAME[] = "CV.HLP";

// Opens the help file and reads its index: 1, or 0 after a message.
int openHelpFile();
// Shows topic `topic` (0 to N - 1) until the reader leaves; -1 retraces.
void showHelp(int topic);
void closeHelpFile();
// Number of topics in the open help file (0 when none is open).
int helpTopicCount();

// Reads the header and index of a help file from its first `n` bytes:
// the topic offsets and line counts. 1, or 0 when it is not a help file.
int parseHelpIndex(const uint8_t* header, int n, std::vector<uint32_t>* offsets,
                   std::vector<uint16_t>* lineCounts);

// A cross-reference of a topic: its place in the topic's text (line and
// columns from 0) and the topic it leads to.
struct HelpReference {
  int line, firstCol, lastCol, target;
};

constexpr int HELP_MAX_REFERENCES = 40;
constexpr int HELP_PAGE_LINES = 90;      // 6000 bytes of 64-byte lines
constexpr int HELP_RECORD_LIMIT = 6180;  // the most of a topic record read

// A topic record as read: its references and where its coded text lies.
struct HelpTopicRecord {
  std::vector<HelpReference> references;
  int textOffset = 0;
  int textLength = 0;
};

// Parses the first `n` bytes of a topic record for a topic of `lineCount`
// lines: 1, or 0 when the record is damaged (more than 40 references, a
// line count over 90, text running past the bytes read, a reference
// outside the page: a line at or past the line count, columns past 63 or
// the last before the first).
int parseHelpTopic(const uint8_t* record, int n, int lineCount, HelpTopicRecord* out);

void resetHelpState();
