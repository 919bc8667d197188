// Project, Erase Project: the loaded project deleted from disk (its card
// directories with their cards, the project directory, NAME.PRJ, NAME.LST,
// NAME.CMP and the Homecard), the compiled files and the map left alone.
#pragma once

// Asks twice, then deletes file by file, Esc stopping it between files;
// afterwards no project is loaded, whether it finished or was stopped.
// Refused, with nothing touched, unless the project directory is a real
// directory directly in the current directory. Without a project nothing
// happens.
void eraseProject();
