// Card files kept in memory between the compilation list build, which
// reads every card it descends to, and the compile that follows, which
// needs the same cards again: each card file is read from disk once.
// The bytes are those a card's load left in the load buffer (older
// format codes already translated), so that loading them again through
// READ_FROM_BUFFER gives the same window.
#pragma once
#include <string>

// Starts keeping: every card loaded through keepLoadedCard from now on
// is kept until releaseKeptCards. Nothing is kept otherwise.
void startKeepingCards();
// Keeps the card the last load put into the load buffer, read from
// `path`, as card `number` (HOMECARD or 0-31999); a card kept before under
// that number is replaced.
void keepLoadedCard(int number, const std::string& path);
// Reads every card file of the project's card directories at once, with
// a few threads, and keeps those that load from the buffer as from their
// file; a card kept otherwise is read the usual way when it is wanted.
// Only while keeping.
void readCardsAhead();
// Loads card `number` into `window` (cleared by the caller) from what was
// kept, when it was kept from `path`: 1 loaded, 0 not (after the loader's
// message), -1 not kept from there.
int loadKeptCardFrom(int number, const std::string& path, int window);
// Card `number` has been written since it was kept: it is read from its
// file again.
void forgetKeptCard(int number);
// Loads card `number` into `window` (cleared by the caller) from what was
// kept, with `path` set to the file it came from: 1 loaded, 0 not (after
// the loader's message), -1 not kept.
int loadKeptCard(int number, int window, std::string* path);
// Lets go of every card kept, and of the memory they took.
void releaseKeptCards();
