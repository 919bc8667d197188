// The help topics the program opens: every menu item's own topic and the
// topics of the contexts outside the menus (F1 in a box, a prompt's Help
// choice). The help compiler checks that each one has real text.
#pragma once
#include <vector>

#include "editor/help_topics.h"

// Every topic outside the menus that the program opens.
extern const int contextHelpTopics[];
extern const int contextHelpTopicCount;

// Every topic the program opens: the menu items' and the contexts',
// ascending, each once.
std::vector<int> usedHelpTopics();
