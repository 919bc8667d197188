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

void resetHelpState();
