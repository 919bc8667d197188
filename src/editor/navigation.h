// Where the editor's navigation keys lead: the codes the main loop passes
// to goToCard, which the links room carries out.
#pragma once

enum NavigationCode : int {
  GO_BOOKMARK = 15,
  GO_BACK = 16,
  GO_LINK = 18,
  GO_PARENT = 23,
  GO_HOME = 25,
  GO_MORE = 26,
  GO_INIT = 73,
};
