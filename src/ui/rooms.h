// Connects the rooms above the editor to the editor's hooks.
#pragma once

void registerRooms();
