// What a screen reader reads of the click log's text box.
#pragma once

class QLineEdit;

namespace app {

// Gives `box` an accessible interface of the program's own (installing, once per process,
// the factory that makes it). It reads as Qt's own line-edit interface reads, but reports
// the box's text attributes as one run over the whole text: Qt's gives every character a
// run of length zero, and a reader that joins runs into what it speaks (Orca) then drops
// the last character ("Text" for "Text1"). Lines are the log's lines, each with its line
// end ("\r\n"), and their characters are placed as a box of several lines would show
// them, each log line on a row of its own, so that a reader reviewing the screen finds
// them as lines; words are AT-SPI's, each from a word's start to the next word's start.
// Up and Down move the caret to the same column of the log line above or below (to that
// line's end where it is shorter); where there is no such line they do what they did.
// Calling it again for the same box changes nothing.
void giveLogBoxAccessibility(QLineEdit &box);

} // namespace app
