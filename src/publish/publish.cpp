#include "publish/publish.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"
#include "publish/site_pictures.h"
#include "ui/configuration.h"

namespace {

// The sixteen colours of the text screen.
constexpr const char* PALETTE[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string cssColours(const char* selector, int item) {
  const int attribute = colour(item) >> 8;
  return std::string(selector) + "{color:" + PALETTE[attribute & 15] +
         ";background:" + PALETTE[(attribute >> 4) & 7] + "}\n";
}

std::string styleSheet() {
  std::string css =
      "body{margin:0;background:#000;font-family:monospace}\n"
      "nav{padding:.3em 1ch;white-space:pre}\n"
      "nav a{margin-right:2ch}\n"
      "pre{margin:0;padding:.5em 1ch;width:80ch;font:inherit;line-height:1.2}\n"
      "a{text-decoration:none}\n"
      "a:hover,a:focus{text-decoration:underline}\n"
      ".note{display:none;margin:.5em 1ch;width:80ch;border:2px solid}\n"
      ".note:target{display:block}\n"
      ".note pre{padding:.3em 1ch}\n"
      ".map ul{list-style:none;margin:0;padding-left:3ch}\n"
      ".map{padding:.5em 1ch}\n"
      "#results li{margin:.2em 0}\n"
      ".picture{padding:.5em 1ch}\n"
      ".picture img{display:block;image-rendering:pixelated}\n"
      ".hotspots{margin:0;padding:.3em 1ch .5em 3ch}\n"
      ".picture-note{margin:0;padding:.5em 1ch 0}\n";
  css += cssColours("body,pre,.map,.search,.hotspots,.picture-note", COLOUR_NORMAL_TEXT);
  css += cssColours(".door", COLOUR_DOOR_LINK);
  css += cssColours(".notelink", COLOUR_NOTE_LINK);
  css += cssColours(".graphic", COLOUR_GRAPHIC_LINK);
  css += cssColours(".cross", COLOUR_CROSSLINK);
  css += cssColours(".action", COLOUR_ACTION_LINK);
  css += cssColours("nav,nav a", COLOUR_STATUSBAR_TEXT);
  css += cssColours(".more", COLOUR_MORE_FLAG);
  css += cssColours(".note", COLOUR_MESSAGE_TEXT);
  css += cssColours(".map a,.search a", COLOUR_DOOR_LINK);
  return css;
}

// Card bytes as HTML text: each byte its code page 437 glyph.
std::string html(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: appendUtf8(out, cp437ToUnicode[uint8_t(ch)]);
    }
  }
  return out;
}

// UTF-8 text as a JavaScript string literal that can stand in a script.
std::string jsString(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char ch = utf8[i];
    if (ch == '"' || ch == '\\')
      out += '\\', out += ch;
    else if (ch == '<')
      out += "\\u003c";
    else if (uint8_t(ch) < 32)
      out += ' ';
    else
      out += ch;
  }
  return out + "\"";
}

std::string utf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) appendUtf8(out, cp437ToUnicode[uint8_t(ch)]);
  return out;
}

std::string pageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n";
}

const char* linkClass(uint8_t code) {
  return code == LINK_DOOR      ? "door"
         : code == LINK_NOTE    ? "notelink"
         : code == LINK_GRAPHIC ? "graphic"
         : code == LINK_CROSS   ? "cross"
                                : "action";
}

struct Site {
  const ScannedProject& p;
  std::vector<int> published;           // card indexes, the Homecard first
  std::set<int> pages;                  // card numbers with a page
  std::map<int, SitePicture> pictures;  // by card index: the graphic cards'

  bool hasPage(int card) const { return pages.count(card) > 0; }

  std::string title(const ScanCard& c) const {
    if (c.number == HOMECARD) return html(p.name);
    return html(c.header.keyname[0] ? std::string(c.header.keyname) : c.fileName);
  }

  std::string navigation(const ScanCard& c) const {
    std::string nav = "<nav>";
    nav += "<a href=\"home.html\">Home</a>";
    if (c.number != HOMECARD && c.header.parentCard != NO_CARD && hasPage(c.header.parentCard))
      nav += "<a href=\"" + pageName(c.header.parentCard) + "\" rel=\"up\">Up</a>";
    if (c.header.hasMore && hasPage(c.header.moreCard))
      nav += "<a class=\"more\" href=\"" + pageName(c.header.moreCard) + "\" rel=\"next\">More</a>";
    nav += "<a href=\"index.html\">Map</a><a href=\"search.html\">Search</a></nav>\n";
    return nav;
  }

  // The card's lines with their linkwords as links; Note links point at
  // the notes kept on the same page.
  std::string text(const ScanCard& c, std::set<int>* notes) const {
    std::string out = "<pre>";
    size_t next = 0, count = c.lines.size();
    // Empty lines at the card's end are no part of the page.
    while (count > 0 && c.lines[count - 1].empty()) --count;
    for (size_t l = 0; l < count; ++l) {
      const std::string& line = c.lines[l];
      for (size_t i = 0; i < line.size();) {
        const uint8_t b = uint8_t(line[i]);
        if (next < c.links.size() && c.links[next].line == int(l) && isLinkStart(b)) {
          const ScanLink& k = c.links[next++];
          const std::string word = html(k.word);
          const char* cls = linkClass(k.code);
          if (k.code == LINK_NOTE && hasPage(k.target)) {
            notes->insert(k.target);
            out += "<a class=\"notelink\" href=\"#note-" + std::to_string(k.target) + "\">" + word +
                   "</a>";
          } else if (k.code != LINK_ACTION && k.code != LINK_NOTE && hasPage(k.target)) {
            out += std::string("<a class=\"") + cls + "\" href=\"" + pageName(k.target) + "\">" +
                   word + "</a>";
          } else {
            out += std::string("<span class=\"") + cls + "\">" + word + "</span>";
          }
          i += k.word.size() + 4;
        } else if (b < 32) {
          ++i;
        } else {
          size_t j = i;
          while (j < line.size() && uint8_t(line[j]) >= 32) ++j;
          out += html(std::string_view(line).substr(i, j - i));
          i = j;
        }
      }
      out += '\n';
    }
    return out + "</pre>\n";
  }

  // Where a hotspot's link leads on the site; empty for none.
  std::string hotspotTarget(const ScanLink* k) const {
    if (!k || k->code == LINK_ACTION || !hasPage(k->target)) return "";
    return pageName(k->target);
  }

  // The picture with its hotspots as an image map, and the hotspots' links
  // again as a list for a browser that shows no picture or no map.
  std::string picture(const ScanCard& c, const SitePicture& s) const {
    std::string out = "<div class=\"picture\"><img src=\"" + pictureName(c.number) + "\" width=\"" +
                      std::to_string(s.width) + "\" height=\"" + std::to_string(s.height) +
                      "\" alt=\"" + title(c) + "\"";
    std::string areas;
    for (const HotspotArea& a : s.areas) {
      const ScanLink* k = s.links[size_t(a.hotspot - 1)];
      const std::string href = hotspotTarget(k);
      if (href.empty()) continue;
      const std::string alt =
          k->word.empty() ? "hotspot " + std::to_string(a.hotspot) : html(k->word);
      areas += "<area shape=\"rect\" coords=\"" + std::to_string(a.left) + "," +
               std::to_string(a.top) + "," + std::to_string(a.right) + "," +
               std::to_string(a.bottom) + "\" href=\"" + href + "\" alt=\"" + alt + "\">\n";
    }
    if (!areas.empty()) out += " usemap=\"#hotspots\"";
    out += ">\n";
    if (!areas.empty()) out += "<map name=\"hotspots\">\n" + areas + "</map>\n";
    out += "</div>\n";
    std::string list;
    for (const ScanLink* k : s.links) {
      if (!k) continue;
      const std::string href = hotspotTarget(k);
      const char* cls = linkClass(k->code);
      list += href.empty() ? std::string("<li><span class=\"") + cls + "\">" + html(k->word) +
                                 "</span></li>\n"
                           : std::string("<li><a class=\"") + cls + "\" href=\"" + href + "\">" +
                                 html(k->word) + "</a></li>\n";
    }
    if (!list.empty()) out += "<ul class=\"hotspots\">\n" + list + "</ul>\n";
    return out;
  }

  std::string page(int index) const {
    const ScanCard& c = p.cards[size_t(index)];
    std::set<int> notes;
    std::string body;
    const auto shown = pictures.find(index);
    if (shown == pictures.end())
      body = text(c, &notes);
    else if (!shown->second.png.empty())
      body = picture(c, shown->second);
    else
      body = "<p class=\"picture-note\">Not shown: " + html(shown->second.fault) + ".</p>\n" +
             text(c, &notes);
    std::string out = pageHead(title(c)) + navigation(c) + "<main>\n" + body;
    for (int n : notes) {
      const ScanCard& note = p.cards[size_t(scanIndexOf(p, n))];
      std::set<int> inner;
      out += "<section class=\"note\" id=\"note-" + std::to_string(n) + "\">\n" +
             text(note, &inner) + "<a href=\"#\">Close</a>\n</section>\n";
    }
    return out + "</main>\n</body>\n</html>\n";
  }

  // The tree of the published cards, as the map draws it.
  void mapOf(int index, std::set<int>& seen, std::string& out) const {
    const ScanCard& c = p.cards[size_t(index)];
    out += "<li><a href=\"" + pageName(c.number) + "\">" + title(c) + "</a>";
    std::string children;
    for (const ScanLink& l : c.links) {
      int to = scanIndexOf(p, l.target);
      if (!isTreeLink(l.code) || to < 0 || !hasPage(l.target) || !seen.insert(to).second) continue;
      mapOf(to, seen, children);
    }
    if (!children.empty()) out += "\n<ul>\n" + children + "</ul>\n";
    out += "</li>\n";
  }

  std::string indexPage() const {
    std::set<int> seen{0};
    std::string tree;
    mapOf(0, seen, tree);
    return pageHead(html(p.name) + ": map") + navigation(p.cards[0]) +
           "<main class=\"map\">\n<ul>\n" + tree + "</ul>\n</main>\n</body>\n</html>\n";
  }

  std::string searchIndex() const {
    std::string out = "var CORVANE_INDEX = [\n";
    for (int i : published) {
      const ScanCard& c = p.cards[size_t(i)];
      std::string words;
      for (const std::string& line : c.lines) {
        for (char ch : line)
          if (uint8_t(ch) >= 32) words += ch;
        words += ' ';
      }
      out += "[" + jsString(pageName(c.number)) + "," +
             jsString(utf8(c.number == HOMECARD  ? p.name
                           : c.header.keyname[0] ? c.header.keyname
                                                 : c.fileName)) +
             "," + jsString(utf8(words)) + "],\n";
    }
    return out + "];\n";
  }
};

const char SEARCH_PAGE_BODY[] =
    "<main class=\"search\">\n"
    "<form id=\"form\" role=\"search\"><label for=\"words\">Search the cards: </label>"
    "<input id=\"words\" type=\"search\"></form>\n"
    "<noscript><p>Searching needs scripts; the map lists every card.</p></noscript>\n"
    "<ul id=\"results\"></ul>\n"
    "</main>\n"
    "<script src=\"search-index.js\"></script>\n"
    "<script src=\"search.js\"></script>\n"
    "</body>\n</html>\n";

// Every word typed, case ignored, must stand in the card's text or title.
const char SEARCH_SCRIPT[] =
    "(function () {\n"
    "  var input = document.getElementById('words');\n"
    "  var list = document.getElementById('results');\n"
    "  function show() {\n"
    "    var words = input.value.toLowerCase().split(/\\s+/).filter(Boolean);\n"
    "    list.textContent = '';\n"
    "    if (!words.length) return;\n"
    "    CORVANE_INDEX.forEach(function (card) {\n"
    "      var text = (card[1] + ' ' + card[2]).toLowerCase();\n"
    "      if (!words.every(function (w) { return text.indexOf(w) >= 0; })) return;\n"
    "      var item = document.createElement('li');\n"
    "      var link = document.createElement('a');\n"
    "      link.href = card[0];\n"
    "      link.textContent = card[1];\n"
    "      item.appendChild(link);\n"
    "      list.appendChild(item);\n"
    "    });\n"
    "  }\n"
    "  document.getElementById('form').addEventListener('submit', function (e) {\n"
    "    e.preventDefault();\n"
    "    show();\n"
    "  });\n"
    "  input.addEventListener('input', show);\n"
    "  var asked = /[?&]q=([^&]*)/.exec(location.search);\n"
    "  if (asked) { input.value = decodeURIComponent(asked[1].replace(/\\+/g, ' ')); show(); }\n"
    "})();\n";

// The colour items of CV.CFG, found as the editor finds it; without one
// (or with a damaged one, which standard error names) the colour screen's.
void takeConfigurationColours() {
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  const std::string path = findConfigurationFile();
  bool exists = false;
  const int h = dosOpenExisting(path.c_str(), &exists);
  if (!exists) return;
  uint8_t data[CONFIGURATION_MAX_SIZE + 1];
  const int got = h < 0 ? -1 : dosRead(h, data, int(sizeof data));
  if (h >= 0) dosClose(h);
  if (got >= 0 && got <= CONFIGURATION_MAX_SIZE && decodeConfiguration(data, got)) return;
  std::fprintf(stderr,
               "corvane: %s is no usable configuration file: the site takes the default colours\n",
               path.c_str());
  setDefaultColours(COLOURS_COLOUR_SCREEN);
}

}  // namespace

std::string pageName(int card) {
  if (card == HOMECARD) return "home.html";
  char ext[4] = "";
  cardExtension(card, ext);
  return std::string("card-") + ext + ".html";
}

std::string pictureName(int card) {
  char ext[4] = "";
  cardExtension(card, ext);
  return std::string("card-") + ext + ".png";
}

std::vector<SiteFile> buildSite(const ScannedProject& p) {
  Site site{p, {}, {}, {}};
  for (size_t i = 0; i < p.cards.size(); ++i) {
    const ScanCard& c = p.cards[i];
    if (!p.reached[i] || c.state != SCAN_READ) continue;
    if (c.number != HOMECARD && p.fileOf[size_t(c.number)] != int(i)) continue;
    site.published.push_back(int(i));
    site.pages.insert(c.number);
  }
  for (int i : site.published) {
    const ScanCard& c = p.cards[size_t(i)];
    if (c.header.kind != KIND_GRAPHIC) continue;
    SitePicture& s = site.pictures[i] = drawSitePicture(c);
    if (s.png.empty())
      std::fprintf(stderr, "corvane: %s: %s; its page shows the card's text\n", c.fileName.c_str(),
                   s.fault.c_str());
  }
  std::vector<SiteFile> files;
  files.push_back({"style.css", styleSheet()});
  for (int i : site.published) {
    const int number = p.cards[size_t(i)].number;
    files.push_back({pageName(number), site.page(i)});
    const auto shown = site.pictures.find(i);
    if (shown != site.pictures.end() && !shown->second.png.empty())
      files.push_back({pictureName(number), shown->second.png});
  }
  files.push_back({"index.html", site.indexPage()});
  files.push_back({"search.html", pageHead(html(p.name) + ": search") +
                                      site.navigation(p.cards[0]) + SEARCH_PAGE_BODY});
  files.push_back({"search-index.js", site.searchIndex()});
  files.push_back({"search.js", SEARCH_SCRIPT});
  files.push_back({SITE_MARK, "Made by corvane --publish; the next publish replaces it.\n"});
  return files;
}

int publishCommand(const char* outDir, const char* name) {
  namespace fs = std::filesystem;
  const bool progress = isatty(2);
  if (!windows[0].lines[0]) allocateCardStorage();
  // The site is what a VGA colour screen shows, in the writer's colours.
  adapterType = 3;
  takeConfigurationColours();
  ScannedProject p;
  std::string failure;
  if (!scanProject(name, p, &failure)) {
    std::fprintf(stderr, "corvane: %s\n", failure.c_str());
    return 1;
  }
  std::error_code e;
  const fs::path out(outDir);
  if (fs::exists(out, e)) {
    // Only a directory an earlier publish made (or an empty one) is
    // replaced: anything else may be the writer's own.
    const bool empty = fs::is_directory(out, e) && fs::is_empty(out, e);
    if (!empty && !fs::is_regular_file(out / SITE_MARK, e)) {
      std::fprintf(stderr, "corvane: %s exists and was not made by a publish: it is left alone\n",
                   outDir);
      return 1;
    }
    fs::remove_all(out, e);
    if (e) {
      std::fprintf(stderr, "corvane: %s cannot be replaced: %s\n", outDir, e.message().c_str());
      return 1;
    }
  }
  fs::create_directories(out, e);
  std::vector<SiteFile> files = buildSite(p);
  for (size_t i = 0; i < files.size(); ++i) {
    std::ofstream f(out / files[i].name, std::ios::binary);
    f.write(files[i].bytes.data(), std::streamsize(files[i].bytes.size()));
    if (!f.good()) {
      std::fprintf(stderr, "corvane: %s cannot be written\n", (out / files[i].name).c_str());
      return 1;
    }
    if (progress && (i % 64 == 0 || i + 1 == files.size()))
      std::fprintf(stderr, "\rPublishing %s: %zu of %zu files", name, i + 1, files.size());
  }
  if (progress) std::fputs("\n", stderr);
  return 0;
}
