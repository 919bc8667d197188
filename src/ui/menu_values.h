// What the menu boxes show of the settings: written into a box when it
// opens and again after an item inside it has changed something.
#pragma once

void drawMenuValues(int menu);
