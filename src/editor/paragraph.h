// The paragraph commands: Reformat refills a paragraph between the
// window's margins, Center centres a line, Justify spreads a paragraph's
// lines to the right margin and Unjustify squeezes them back, Slide
// inserts or deletes spaces at the cursor. Every one
// keeps linkwords whole and redraws only the rows it changes. While a
// block is marked they leave the card alone; the block commands treat it.
#pragma once

// From card line `line` of `window` to the paragraph's end. `explicitly`:
// the Reformat key (beeps on an empty line, keeps a first-line tab
// indent); `redraw`: the rows are drawn when the window is current.
void reformatParagraph(int window, int line, int explicitly, int redraw);
void centerText();
void justifyParagraph();
void unjustifyParagraph();
// Inserts (direction 1 from the key, 2 from the menu) or deletes (-1, -2)
// `slideAmount` spaces at the cursor of its line, then moves down a line;
// a line that cannot take it beeps.
void slideText(int direction);
