// The help file and its viewer.
#pragma once
#include <cstdint>

constexpr char HELP_FILE_NAME[] = "CV.HLP";

// Opens the help file and reads its index: 1, or 0 after a message.
int openHelpFile();
// Shows topic `topic` (0 to N - 1) until the reader leaves; -1 retraces.
void showHelp(int topic);
void closeHelpFile();
// Number of topics in the open help file (0 when none is open).
int helpTopicCount();

void resetHelpState();
