/*
 * Holds the search settings, and zeroes both texts whole on a reset.
 */
#include "tools/search_settings.h"

#include <cstring>

char findText[41], replaceText[41];
int jumpWithoutPrompt;

void resetSearchSettings() {
  std::memset(findText, 0, sizeof findText);
  std::memset(replaceText, 0, sizeof replaceText);
  jumpWithoutPrompt = 0;
}
