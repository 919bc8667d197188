// Publish on a small project: the pages and their names, linkwords as
// links, a Note shown on its page, the navigation bar, the map and the
// search index; an existing directory is replaced only when a publish
// made it.
#include "publish/publish.h"

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "editor/card_file.h"
#include "editor/colours.h"
#include "graphics/graphic_card.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/picture_encoder.h"
#include "support/scenario.h"
#include "ui/configuration.h"

namespace {

using Bytes = std::string;

// Each test starts from the project TOUR: its Homecard has a Door to card 0, a Note link to card 1
// and More card 2, while card 3 lies in the directory with no link to it. A test changes the
// project by overwriting card files, then builds the site in memory with site() or writes it with
// publishCommand or writeSite.
class Publish : public ScenarioTest {
 protected:
  // The test framework calls only this override, so the base class's part has to be called by
  // name, before dir is used or a file is written.
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    // The bytes 0x82 and 0xE9 are é and Θ in code page 437, and the page must hold them as UTF-8.
    // Latin-1 would read 0xE9 as é, so taking one encoding for the other shows up.
    CardFixture home{.kind = KIND_HOME,
                     .more = 2,
                     .projectDir = "TOUR_",
                     .lines = {"Go " + linkword(LINK_DOOR, "in", 0) + " & see " +
                               linkword(LINK_NOTE, "why", 1) + " \x82t\xe9"}};
    writeFile("TOUR", cardFile(home));
    std::filesystem::create_directories(dir / "TOUR_" / "D1");
    // The extension of a card file is the card's number: in.000 is card 0, which the Homecard's
    // Door names.
    writeFile(
        "TOUR_/D1/in.000",
        cardFile({.keyname = "in", .lines = {"Back " + linkword(LINK_CROSS, "home", HOMECARD)}}));
    writeFile("TOUR_/D1/why.001", cardFile({.keyname = "why", .lines = {"Because <so>."}}));
    writeFile("TOUR_/D1/_more.002", cardFile({.keyname = "More", .lines = {"The end."}}));
    // Nothing leads to card 3, so it gets no page: the card pages expected below stop at
    // 0/card-002.html.
    writeFile("TOUR_/D1/lost.003", cardFile({.keyname = "lost"}));
  }

  // Scans the project as it stands on disk at the call, so card files must be overwritten before
  // it. The map sorts the files by name, which frees the tests from the order in which buildSite
  // returns them.
  std::map<std::string, std::string> site() {
    ScannedProject p;
    std::string failure;
    EXPECT_EQ(scanProject("TOUR", p, &failure), 1);
    std::map<std::string, std::string> out;
    for (const SiteFile& f : buildSite(p)) out[f.name] = f.bytes;
    return out;
  }
};

TEST_F(Publish, EachReachedCardIsAPageWithItsLinksNotesAndBar) {
  auto files = site();
  std::string names;
  for (const auto& [name, bytes] : files) names += name + " ";
  // The order is that of the bytes: the dot comes before digits, digits before letters, and the
  // hyphen of search-index.js before the dot of search.html.
  EXPECT_EQ(names,
            ".corvane-site 0/card-000.html 0/card-001.html 0/card-002.html home.html index.html "
            "search-index.js search.html search.js style.css ");
  const std::string& home = files["home.html"];
  EXPECT_NE(home.find("<nav><a href=\"home.html\">Home</a><a class=\"more\" "
                      "href=\"0/card-002.html\" rel=\"next\">More</a><a href=\"index.html\">Map</a>"
                      "<a href=\"search.html\">Search</a></nav>"),
            std::string::npos);
  // A Door leads to another page, but a Note link leads to a section of the same page, numbered
  // from 1.
  EXPECT_NE(home.find("<pre>Go <a class=\"door\" href=\"0/card-000.html\">in</a> &amp; see <a "
                      "class=\"notelink\" href=\"#note-1\">why</a> \xc3\xa9t\xce\x98\n</pre>"),
            std::string::npos)
      << home;
  EXPECT_NE(home.find("<section class=\"note\" id=\"note-1\">\n<pre>Because &lt;so&gt;.\n</pre>"),
            std::string::npos);
  // This page stands one directory below home.html, so its links there need the ../ in front.
  EXPECT_NE(files["0/card-000.html"].find("<a href=\"../home.html\" rel=\"up\">Up</a>"),
            std::string::npos);
  EXPECT_NE(files["0/card-000.html"].find("<a class=\"cross\" href=\"../home.html\">home</a>"),
            std::string::npos);
  EXPECT_NE(files["index.html"].find("<li><a href=\"home.html\">TOUR</a>\n<ul>\n<li><a "
                                     "href=\"0/card-000.html\">in</a></li>\n<li><a "
                                     "href=\"0/card-001.html\">why</a></li>\n<li><a "
                                     "href=\"0/card-002.html\">More</a></li>\n</ul>"),
            std::string::npos)
      << files["index.html"];
  EXPECT_NE(files["search-index.js"].find("[\"0/card-002.html\",\"More\",\"The end. "),
            std::string::npos);
  // Nothing leads outside the site.
  for (const auto& [name, bytes] : files) {
    // The whole file is searched and not just its links, so a card text with http in it would fail
    // here too. The next check also catches links that begin with two slashes.
    EXPECT_EQ(bytes.find("http"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("href=\"/"), std::string::npos) << name;
  }
}

TEST_F(Publish, AnExistingDirectoryIsReplacedOnlyWhenAPublishMadeIt) {
  std::filesystem::create_directories(dir / "mine");
  writeFile("mine/notes.txt", "keep");
  testing::internal::CaptureStderr();
  // A refusal returns 1 and a finished publish 0.
  EXPECT_EQ(publishCommand("mine", "TOUR"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "corvane: mine exists and was not made by a publish: it is left alone\n");
  EXPECT_EQ(readFile("mine/notes.txt"), "keep");

  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  // What an earlier publish left goes, in its directories too.
  writeFile("site/card-009.html", "old");
  // Directory 0 is written again by the second publish and directory 7 is not: in the first the
  // stale page must go, and the second must go as a whole.
  writeFile("site/0/card-009.html", "old");
  std::filesystem::create_directories(dir / "site" / "7");
  writeFile("site/7/card-7AA.html", "old");
  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "card-009.html"));
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "0" / "card-009.html"));
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "7"));
  EXPECT_EQ(readFile("site/0/card-002.html"), site()["0/card-002.html"]);
}

TEST_F(Publish, TheSearchIndexQuotesWhatCouldEndItsStringsOrScript) {
  writeFile("TOUR_/D1/why.001",
            cardFile({.keyname = "w\"h\\y", .lines = {"1</script> \"q\" \\ caf\x82", "end"}}));
  EXPECT_NE(site()["search-index.js"].find(
                "[\"0/card-001.html\",\"w\\\"h\\\\y\",\"1\\u003c/script> \\\"q\\\" \\\\ "
                "caf\xc3\xa9 end "),
            std::string::npos)
      << site()["search-index.js"];
}

TEST_F(Publish, TheWrittenSiteHoldsEveryFileAsBuiltAndNothingElse) {
  // A small site, and one whose pages fill enough directories to be
  // written by several threads: a chain of cards from card 4 to 11,104.
  auto number = [](int i) { return 4 + 37 * i; };
  // With 301 cards the last is 4 + 37 x 300 = 11104. The numbers start at 4 to leave the fixture's
  // cards 0 to 3 as they are.
  for (int chain : {0, 301}) {
    for (int i = 0; i < chain; ++i) {
      const int n = number(i);
      char ext[4];
      cardExtension(n, ext);
      // A project directory holds a hundred numbers: cards 4 and 41 go to D1, card 115 to D2 and
      // card 11104 to D112.
      const std::string d = "TOUR_/D" + std::to_string(n / 100 + 1);
      std::filesystem::create_directories(dir / d);
      // The last card leads to card 11141, which has no file; the count of written files below
      // shows that it gets no page.
      writeFile(d + "/c" + std::to_string(n) + "." + ext,
                cardFile({.parent = i == 0 ? 0 : number(i - 1),
                          .keyname = "c" + std::to_string(n),
                          .lines = {"On to " + linkword(LINK_DOOR, "next", number(i + 1))}}));
    }
    // Card 0 now leads to card 4. Without this link nothing would reach the chain and none of it
    // would be published.
    if (chain) writeFile("TOUR_/D1/in.000", cardFile({.lines = {linkword(LINK_DOOR, "on", 4)}}));
    std::filesystem::remove_all(dir / "site");
    ASSERT_EQ(publishCommand("site", "TOUR"), 0);
    std::map<std::string, std::string> written;
    std::set<std::string> directories;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "site")) {
      const std::string name = e.path().lexically_relative(dir / "site").string();
      if (e.is_directory())
        directories.insert(name);
      else
        written[name] = readFile("site/" + name);
    }
    // Page directories follow the first of the extension's three base 36 digits: 11104 / 1296 is
    // 8, so the chain fills directories 0 to 8. Without it there is just 0. The files are three
    // card pages and seven others, plus one for each card of the chain.
    EXPECT_EQ(directories.size(), chain ? 9u : 1u) << chain;
    EXPECT_EQ(written.size(), 10u + size_t(chain)) << chain;
    EXPECT_EQ(written, site()) << chain;
  }
}

TEST_F(Publish, WritingASiteNeverFollowsALinkInItsDirectory) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "elsewhere");
  writeFile("elsewhere/home.html", "mine");
  // A link where a page or a directory of pages is to stand.
  struct Case {
    const char* name;
    fs::path to;
    const char* said;
  } cases[] = {
      {"home.html", dir / "elsewhere" / "home.html", "out/home.html cannot be written"},
      {"0", dir / "elsewhere", "out/0 cannot be made"},
  };
  // writeSite is called directly because publishCommand would already refuse the directory out,
  // which exists and was not made by a publish.
  ScannedProject p;
  std::string failure;
  ASSERT_EQ(scanProject("TOUR", p, &failure), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and not what it leads to, so clearing out between the cases
    // leaves elsewhere intact.
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    fs::create_symlink(c.to, dir / "out" / c.name);
    failure.clear();
    // Here 0 means failure, with the reason in failure, the opposite of what publishCommand
    // returns.
    EXPECT_EQ(writeSite(p, "out", &failure), 0);
    EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
    // A page written through the linked directory would be a second entry here; one written
    // through the linked file would change the text checked next.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator()),
              1);
    EXPECT_EQ(readFile("elsewhere/home.html"), "mine");
  }
}

TEST_F(Publish, EveryLinkOfACardPageLeadsToAFileOfTheSiteFromItsOwnDirectory) {
  // The Homecard leads to graphic card 0, whose hotspot leads to card
  // 1300 (extension 104) in the next directory: that one has the
  // linkwords, a note with a link of its own, and a More card beside it.
  writeFile("TOUR", cardFile({.kind = KIND_HOME,
                              .projectDir = "TOUR_",
                              .lines = {"See " + linkword(LINK_GRAPHIC, "scene", 0)}}));
  // One byte for each pixel, 320 x 200 = 64000, and no palette of its own.
  TestPicture blank{
      .width = 320, .height = 200, .pixels = std::vector<uint8_t>(64000, 1), .colours = {}};
  writeFile("SCENE.SPR", encodePixelRuns(blank, false));
  std::vector<std::string> scene = {"FILEPATH=SCENE.SPR", "RESOLUTION=320x200"};
  for (const std::string& l : encodeHotspot({{2, 10, 5}})) scene.push_back(l);
  // The LINKWORD= line belongs to the hotspot whose lines stand before it, so it must come after
  // them.
  scene.push_back("LINKWORD=" + linkword(LINK_DOOR, "far", 1300));
  writeFile("TOUR_/D1/in.000", cardFile({.kind = KIND_GRAPHIC, .keyname = "in", .lines = scene}));
  writeFile("TOUR_/D1/why.001",
            cardFile({.keyname = "why", .lines = {"See " + linkword(LINK_DOOR, "in", 0)}}));
  std::filesystem::create_directories(dir / "TOUR_" / "D14");
  // 1300 is 1 x 36 x 36 + 0 x 36 + 4, hence the extension 104 and the page directory 1. Its note
  // is card 1, from another directory, so the note's own link has to hold from this page's
  // directory.
  writeFile("TOUR_/D14/far.104", cardFile({.parent = 0,
                                           .more = 1301,
                                           .keyname = "far",
                                           .lines = {linkword(LINK_DOOR, "back", 0) + " " +
                                                     linkword(LINK_CROSS, "home", HOMECARD) + " " +
                                                     linkword(LINK_NOTE, "why", 1)}}));
  writeFile("TOUR_/D14/_more.105", cardFile({.parent = 1300, .keyname = "More"}));
  auto files = site();
  struct Case {
    const char* page;
    // The note's card 1 is not in the second set, since it is shown on the page itself and linked
    // by a fragment.
    std::set<std::string> reached;  // every file its links and sources lead to
  } cases[] = {
      {"0/card-000.html",
       {"style.css", "home.html", "index.html", "search.html", "0/card-000.png",
        "1/card-104.html"}},
      {"1/card-104.html",
       {"style.css", "home.html", "index.html", "search.html", "0/card-000.html",
        "1/card-105.html"}},
  };
  const std::regex reference("(href|src)=\"([^\"]*)\"");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(files.count(c.page), 1u);
    const std::string& page = files[c.page];
    const std::filesystem::path from = std::filesystem::path(c.page).parent_path();
    std::set<std::string> reached;
    for (std::sregex_iterator m(page.begin(), page.end(), reference), end; m != end; ++m) {
      const std::string to = (*m)[2];
      if (to.starts_with("#")) {
        // A note on the same page, or the note's Close.
        if (to.size() > 1) {
          // A bare # is the Close and has no target to look for; a longer fragment must name an id
          // on this page.
          EXPECT_NE(page.find("id=\"" + to.substr(1) + "\""), std::string::npos) << to;
        }
        continue;
      }
      // Resolves the link as a browser would: ../0/card-000.html from directory 1 becomes
      // 1/../0/card-000.html and then 0/card-000.html, the form of the site's file names.
      const std::string path = (from / to).lexically_normal().generic_string();
      EXPECT_EQ(files.count(path), 1u) << to << " from " << c.page;
      reached.insert(path);
    }
    // The sets must be equal, so a link that is missing fails as well as one too many.
    EXPECT_EQ(reached, c.reached);
  }
  // The links of the image map and of the note are among them.
  EXPECT_NE(files["0/card-000.html"].find("<area shape=\"rect\""), std::string::npos);
  EXPECT_NE(files["1/card-104.html"].find("href=\"#note-1\""), std::string::npos);
}

TEST_F(Publish, TheColoursAreThoseOfTheConfigurationFileTheEditorWouldRead) {
  // A file as the editor saves it, with the Door links yellow on blue.
  colourItems[COLOUR_DOOR_LINK] = 0x1E00;
  uint8_t saved[CONFIGURATION_BUFFER_SIZE];
  int size = 0;
  encodeConfiguration(saved, &size);
  // The length is passed along because the encoded bytes may include zeros, at which a plain C
  // string would end.
  const std::string file(reinterpret_cast<const char*>(saved), size_t(size));
  // The colours in memory go back to the defaults, so the yellow looked for below has to come from
  // the file.
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  const std::string yellow = ".door{color:#ffff55;background:#0000aa}";
  std::filesystem::create_directories(dir / ".config" / "corvane");
  struct Case {
    const char* where;
    std::string bytes;
    bool taken;
    std::string warning;
  } cases[] = {
      {"CV.CFG", file, true, ""},
      {".config/corvane/CV.CFG", file, true, ""},
      {"CV.CFG", "not a configuration", false,
       "corvane: CV.CFG is no usable configuration file: the site takes the default colours\n"},
      {"CV.CFG", file + std::string(CONFIGURATION_MAX_SIZE, ' '), false,
       "corvane: CV.CFG is no usable configuration file: the site takes the default colours\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where + std::string(" ") + std::to_string(c.bytes.size()));
    // Both places are cleared first, or a file left by the case before could answer for this one.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir / "CV.CFG");
    std::filesystem::remove(dir / ".config" / "corvane" / "CV.CFG");
    writeFile(c.where, c.bytes);
    testing::internal::CaptureStderr();
    // An unusable configuration only brings a warning: the site is still published and the command
    // returns 0.
    EXPECT_EQ(publishCommand("site", "TOUR"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    const std::string css = readFile("site/style.css");
    EXPECT_EQ(css.find(yellow) != std::string::npos, c.taken) << css;
    // The Cross links keep this colour in each case: the saved file differs from the defaults in
    // its Door colour alone.
    EXPECT_NE(css.find(".cross{color:#55ffff;background:#aaaaaa}"), std::string::npos) << css;
  }
  // No file at all: the colour screen's own.
  std::filesystem::remove(dir / "CV.CFG");
  // The loop emptied the other place before its last case, so no configuration file is left now.
  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  EXPECT_EQ(readFile("site/style.css"), site()["style.css"]);
}

}  // namespace
