// The statusbar: one screen row showing the editor's state at a glance.
#pragma once

// Fields of updateStatusbar.
enum : int {
  STATUS_PREVIEW = -2,
  STATUS_STARTUP = -1,
  STATUS_ALL = 0,
  STATUS_WINDOWS = 1,
  STATUS_MODE = 2,
  STATUS_MARK = 3,
  STATUS_LEFT_MARGIN = 4,
  STATUS_LINE = 5,
  STATUS_RIGHT_MARGIN = 6,
  STATUS_CHANGED = 7,
  STATUS_NAME = 8,
  STATUS_INIT = 9,
  STATUS_MACRO = 10,
  STATUS_WRAP = 11,
  STATUS_AUTO_INSERT = 12,
  STATUS_AUTO_SAVE = 13,
  STATUS_MORE = 14,
};

// The start-up banner, at most 40 characters.
extern const char startupBanner[];

void updateStatusbar(int field);
