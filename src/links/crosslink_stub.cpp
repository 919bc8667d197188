// Stands in for the crosslinks room until it is merged, so that Unlink
// links and its tests run: a Crosslink is left as it is.
#include "editor/message_table.h"
#include "editor/messages.h"
#include "links/crosslinks.h"

void removeCrosslink() { reportMessage(MESSAGE_WAIT, MSG_NOTHING_TO_DO, ""); }
