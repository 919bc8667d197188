// What Search looks for and puts in its place, and whether it asks before
// jumping to a card. The Search menu changes them.
#pragma once

extern char findText[41];     // up to 40 characters
extern char replaceText[41];  // up to 40 characters
extern int jumpWithoutPrompt;

// The search settings at their start values.
void resetSearchSettings();
