// The header's code field, measured on this system: how wide it shows text and
// how wide a code is at its font (DEFAULT_GUI_FONT, as the header pane gives
// it). Feeds QuizCheckOptions (quiz_check.h).
#pragma once

#include <string>

// The width of the field's text area: an edit control of the header's code
// field, its style and font, asked for its formatting rectangle. 0 when no such
// control can be made.
int codeFieldTextWidth();

// The width of `cp1252` drawn in the field's font (GetTextExtentPoint32A).
int codeTextWidth(const std::string& cp1252);
