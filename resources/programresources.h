// The program's resource tables, and handing them to the framework: done once at start-up, and
// by each test main that runs the program's windows.
#pragma once

#include <vector>

#include "framework/resourcetables.h"

const std::vector<StringResource>& ProgramStrings();
const std::vector<MenuTemplate>& ProgramMenus();
const std::vector<AcceleratorTableTemplate>& ProgramAccelerators();
const std::vector<DialogTemplate>& ProgramDialogs();
const std::vector<DialogTemplate>& ProgramForms();

// Hands only the string table over; for code without windows.
void RegisterProgramStrings();
// Hands every table over.
void RegisterProgramResources();
