// Taking links out of a card: Unlink of the linkword at the cursor, the
// More link or the Init link, and what becomes of the card the link led
// to: deleted, or orphaned under a marked name for Recover Orphan.
#pragma once
#include <string>

// Link, Unlink.
void unlink();

// The Fate box: 2 delete, 1 orphan, 0 cancelled. With `cannotOrphan` (the
// card behind an Init or an Action link) Orphan says "This type cannot be
// orphaned" and the box stays.
int fateOfLinkedCard(int cannotOrphan);

// The orphan name of a card file's path: the character before its last
// "." becomes "{" (LION.00C, LIO{.00C). Empty for a path without a name
// before its ".".
std::string orphanName(const std::string& path);
// Renames a card file to its orphan name: 1, or 0 after messages 20 and 21.
int orphanFile(const std::string& path);
// Deletes a card file: 1, or 0 after message 19.
int deleteCardFile(const std::string& path);
