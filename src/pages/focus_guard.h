#pragma once
// Checking a box when the user leaves it, and keeping the focus in it when the check
// fails: shared by the pages and the unlock codes window.
#include <QFocusEvent>

class QWidget;

namespace korvo {

// Whether a focus change was the user's own (mouse, Tab, Backtab, an access key), not a
// window or a box coming and going.
bool userFocusChange(Qt::FocusReason reason);

// Whether the focus `box` has just received was given by the user: a mouse press, the Tab
// or Backtab key, an access key. Qt moves the focus by itself with the reason of a Tab as
// well (a page or tab shown, a box hidden under the focus), so a Tab counts only when the
// key was pressed. Call from the box's FocusIn; needs watchUserInput() beforehand.
bool focusGivenByUser(const QWidget* box, Qt::FocusReason reason);
// Starts watching the keyboard for the above (once per program; later calls do nothing).
void watchUserInput();

// Puts the focus back into a box whose check failed. When the user left it with a mouse
// press on another control, that press is still on its way and must not act (a tab would
// change, a button would half-press), so it is dropped.
void keepFocusAfterFailedCheck(QWidget* box, Qt::FocusReason leftBy);

}  // namespace korvo
