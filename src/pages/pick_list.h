#pragma once
// Pick lists beside a page's boxes (vocabulary words, CW characters): double-clicking an
// item inserts it at the caret of the box being written.
#include <string>
#include <vector>

#include "model/choice_tables.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace korvo {

// A list of the items (text, with the item's data), named `object`. Entering it does not
// check the box being written, so that box can take the picked item.
QListWidget* makePickList(const std::vector<ListItem>& items, const char* object, QWidget* parent);
// A read-only counter box named `object`, wide enough for `digits` digits; it never takes
// the focus from the box being written.
QLineEdit* makeCounter(const char* object, int digits, QWidget* parent);
// The data of a list's current item; -1 when none is chosen.
long pickedData(const QListWidget* list);
// Inserts `item` at the box's caret (replacing its selection), by the insert-at-caret
// rule, and gives the box the focus back with the caret after the item, so leaving it
// checks the new text.
void insertPicked(QLineEdit* box, const std::string& item);

}  // namespace korvo
