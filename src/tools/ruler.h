// The ruler: a column scale laid over one screen row, with which the
// writer sets the default margins (for new windows and the project) and
// the current window's own margins, by keys or the mouse.
#pragma once

// Runs the ruler until Esc, Enter or a right click; the row it covered is
// put back. The caller redraws what shows the margins.
void showRuler();
