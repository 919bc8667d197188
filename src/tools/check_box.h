// The Check Project report in the editor: the project of the loaded
// Homecard read as its files stand on disk, its report in a box the
// writer scrolls, and the card a line names opened in the current window.
#pragma once

// Alt-J. With no project loaded it says "Nothing to do!".
void checkProjectBox();
