// Crosslinks: the crosslinks room defines these; Unlink calls
// removeCrosslink when the linkword it is to remove is a Crosslink.
#pragma once

// Removes the Crosslink at the cursor of the current card, at this end and,
// when the writer wishes, at the other end too.
void removeCrosslink();
