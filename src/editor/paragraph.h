// The paragraph commands: Reformat refills a paragraph between the
// window's margins, Center centres a line, Justify spreads a paragraph's
// lines to the right margin and Unjustify squeezes them back, Slide
// inserts or deletes spaces at the cursor. Every one
// keeps linkwords whole and redraws only the rows it changes. Center and
// Slide treat every line of a marked block; Reformat keeps a stream or
// column block on its text and refuses over a line block.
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
// a line that cannot take it beeps. With a block marked, every line of
// it at the cursor's byte (the keys ask for the amount first).
void slideText(int direction);
