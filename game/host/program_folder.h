// The program folder, where the game's data lies: the folder of the program file, or the folder
// that ZARVO_PROGRAM_DIR names; and the start-up check that it holds that data.
#pragma once

#include <string>

// The program folder in engine form (absolute, no trailing separator); "" when the program file
// cannot be read.
std::u16string ProgramFolderOfProcess();

// True when the program folder holds the game's data: the language list "languages.xml" and the
// scenario "Common/data/script.map", each opened as the game opens its data files (letter case
// folded, the shipped name tried too) and not empty; the language list read as the start-up reads
// it, naming a default language whose font and text tables ("<folder>/fonts.loc",
// "<folder>/strings.loc") open and are not empty. Every file is read as the start-up reads it:
// shipped names and scrambled files too.
// Otherwise one line on the standard error stream names the folder, how it was chosen
// (ZARVO_PROGRAM_DIR or the program's own folder) and the file that cannot be read with the reason
// (a pipe or a folder in a file's place is never waited on), and false is answered: the game must
// not start. Before start-up (it sets the data files up for the check, leaves the program folder
// current and shuts the data files down).
bool CheckProgramFolder();

// A language folder name is one plain folder below the program folder: not empty, no separator,
// no "..".
bool IsPlainFolderName(const char16_t* name);
