// The installer's help pages: one for each option of the form and one, that
// of off=, shared by the 29 feature switches.
#pragma once

#include <string>
#include <vector>

// The page's lines as the box shows them, each 78 columns.
std::vector<std::string> optionHelpLines(int item);

// Shows the page of form item 1 to 47 in a box from row 3 over the form
// and waits for a key, which is not passed on; the caller draws the form
// again.
void showOptionHelp(int item);
