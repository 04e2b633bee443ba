#pragma once
// What a screen reader hears of a control: its name, its description (range, rule) and
// whether its value is changed or was refused; and a keyboard order that follows the eye.
// The pages name their declared controls from the declarations; `nameControls` names the
// rest of a page or window from the label beside each control, as a sighted user reads it.
#include <QString>

class QWidget;

namespace korvo {

// The description a control keeps, to which its state ("Changed, not applied", "Refused")
// is put in front while it holds.
void setBaseDescription(QWidget* control, const QString& description);
// The changed (red) state, told to the screen reader as well as in colour.
void describeChanged(QWidget* control, bool changed);
// A refused value: the refusal's words, until the control holds a value that passes.
void describeRefused(QWidget* control, const QString& why);

// Lists (combo boxes) tell the screen reader the name they were given, not only their item.
// Call before any list is made: the bridge keeps what it learnt of a control first.
void installNamedComboBoxes();

// Every control of `root` that takes the focus and has no name yet gets the words of its
// label (the label becomes its buddy), else of its frame; then names that two controls
// share are told apart by their frames and tabs.
void nameControls(QWidget* root);

// The Tab key's order over `root`'s focusable controls, left to right within a line and
// lines from the top, frame by frame; `last` (buttons under everything) comes at the end.
void orderFocus(QWidget* root);

}  // namespace korvo
