// The configuration file CV.CFG: the user settings, the colour items, the
// cursor types and the printer set-up string kept between runs. It is read
// once at start-up (from the current directory, else from the user's
// configuration directory) and written on request back where it came from.
#pragma once
#include <cstdint>
#include <string>

#include "tools/print_settings.h"

constexpr char CONFIGURATION_FILE_NAME[] = "CV.CFG";
constexpr int CONFIGURATION_MAX_SIZE = 512;     // a longer file is refused (message 16)
constexpr int CONFIGURATION_BUFFER_SIZE = 513;  // room for any file encodeConfiguration makes
constexpr int CONFIGURATION_FIXED_SIZE = 73;    // the fixed fields and the first byte of the texts
constexpr int RESERVED_TEXT_MAX = 18;

// At start-up, after the screen is set up: the settings from the file, or
// the defaults when there is no usable one (after the message a damaged or
// unreadable file gives).
void readConfiguration();
// Where start-up reads CV.CFG from: the current directory's, else the
// user's configuration directory's when that one exists, else the current
// directory's name.
std::string findConfigurationFile();
// Writes the settings in memory: 1, or 0 after the message of the failed
// step (the old file is left whole and the settings are unchanged).
int writeConfiguration();

// The settings without a configuration file. When the adapter cannot tell
// a colour screen from another, the author is asked first.
void setConfigurationDefaults(bool screenUndetectable);
// Asks "Is this a colour screen? (y/n)" on a cleared screen: 1 yes, 0 no.
int askColourScreen();

// The file for the settings in memory; `out` holds CONFIGURATION_BUFFER_SIZE
// bytes.
void encodeConfiguration(uint8_t* out, int* size);
// Takes every setting of a file, each kept within its range. False, with
// nothing changed, when the bytes are not a configuration file.
bool decodeConfiguration(const uint8_t* data, int size);

// The DOS name of CV.CFG in the user's configuration directory, from the
// values of XDG_CONFIG_HOME and HOME (either may be null); empty when
// there is none or it cannot be named in code page 437.
std::string userConfigurationPath(const char* xdgConfigHome, const char* home);
// Where writeConfiguration writes: where the file was read from, else the
// current directory.
const char* configurationWritePath();

// Forgets where the file came from and the bytes held from it.
void resetConfigurationState();
