// The main editing loop.
#pragma once

// Reads keys and mouse events and turns each into one editing operation;
// never returns (the way out is exitProgram).
void mainLoop();
