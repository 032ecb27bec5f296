#pragma once
#include <string>

// The window layer's message box: modal, with the text, an empty caption, an
// OK button and no owner window. The program installs it as System's
// (System::SetMessageBox). False when there is no display to show it on.
bool ShowMessageBox(const std::string& text);
