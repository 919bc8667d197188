// The bytes that take the terminal's modes over at start and give them
// back at exit, kept apart from the backend so that what a terminal
// receives can be checked without one.
#pragma once

// Turned on at start, in this order: alternate screen, application keypad,
// xterm's own NumLock handling off (with it on, xterm sends the keypad
// digits as digits even in application keypad mode, so the keypad could
// never move between cards), modifyOtherKeys, mouse any-event tracking
// with SGR coordinates, bracketed paste; then the kitty keyboard protocol
// is asked for, the kitty graphics protocol, the cell size in pixels and
// whether the mouse can be reported in pixels (for pictures), and primary
// device attributes, which every terminal answers, so that a silent one is
// noticed (they also tell of sixel).
constexpr char enterModes[] =
    "\x1b[?1049h\x1b[H\x1b[2J\x1b=\x1b[?1035l\x1b[>4;2m\x1b[?1003h\x1b[?1006h\x1b[?2004h\x1b[?u"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[?1016$p\x1b[c";
// Everything turned back again (pixel mouse reports off before the SGR
// ones, xterm's NumLock handling to its default, on), the cursor shown in
// the terminal's own shape and the main screen back. Used by the signal
// handlers too, so it is a fixed array that needs no allocation.
constexpr char leaveModes[] =
    "\x1b[?2026l\x1b[0m\x1b[<u\x1b[>4;0m\x1b[?1035h\x1b>\x1b[?2004l\x1b[?1016l\x1b[?1006l"
    "\x1b[?1003l\x1b[0 q\x1b[?25h\x1b[?1049l";
// Asked again when the window changes, as a new font size changes it.
constexpr char cellSizeQuery[] = "\x1b[16t";
