// Check Card: the current card full-screen as the reading program shows
// it, with the project's frame, the reader's statusbar for 24-line cards
// and the More label, until a key or a click.
#pragma once

// Shows the reader's view and puts the screen back exactly as it was.
void checkCard();
// The reader's view of the current window's card drawn over the whole
// screen (nothing saved): the row its line 0 stands on.
int drawReaderView();
