// Publish: a project turned into a static website that needs no server.
// One page per card the Homecard reaches, named by its card number; the
// card's text in an 80-column monospaced layout with the editor's colours;
// linkwords as links, Note cards shown on the page they are linked from,
// a bar to the Homecard, the parent and the More card; an index page of
// the tree of cards and a search page over every card.
#pragma once
#include <string>
#include <vector>

#include "tools/project_scan.h"

// Where a card's page stands in the site: "home.html" for the Homecard,
// else "D/card-EXT.html", D the first character of the card's extension
// EXT, so that no directory holds more than 1,296 pages.
std::string pageName(int card);

// The picture file of a graphic card's page, beside it: "D/card-EXT.png".
std::string pictureName(int card);

// The site's files, by name, for a project read by scanProject, coloured
// with the current colour items. A graphic card's page shows its picture,
// with its own PNG file; a picture that cannot be shown leaves the card's
// text on its page, and standard error says why, or `*unshown` counts it
// when given.
struct SiteFile {
  std::string name;
  std::string bytes;
};
std::vector<SiteFile> buildSite(const ScannedProject& p, size_t* unshown = nullptr);

// Writes the site of a project read by scanProject, the files buildSite
// gives, into the existing directory `outDir`, which holds none of them
// yet (nor their directories); each page is written as soon as it is
// made. 1 written; 0 with what failed in `*failure`. `progress`, when
// given, is the project name shown on standard error as the files are
// written; `unshown` is as for buildSite.
int writeSite(const ScannedProject& p, const std::string& outDir, std::string* failure,
              const char* progress = nullptr, size_t* unshown = nullptr);

// The file that marks a directory as one a publish made, which a later
// publish may replace.
constexpr const char* SITE_MARK = ".corvane-site";

// corvane --publish OUTDIR NAME: 0 published, 1 refused or failed (the
// reason on standard error). Progress goes to standard error when that is
// a terminal. The colours are CV.CFG's, found as the editor finds it.
int publishCommand(const char* outDir, const char* name);
