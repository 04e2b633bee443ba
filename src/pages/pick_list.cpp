/*
 * Builds the widgets that sit beside a page's text boxes and moves a picked item into a box.
 * makePickList stores each item's number under Qt::UserRole, which pickedData reads back, and
 * marks the list so entering it does not check the box. makeCounter gives a read-only display that
 * never takes the focus. insertPicked splices the item in through InsertAtCaret and returns the
 * focus and caret to the box.
 */
#include "pages/pick_list.h"

#include <QLineEdit>
#include <QListWidget>

#include "pages/page.h"
#include "pages/qt_text.h"

namespace korvo {

QListWidget* makePickList(const std::vector<ListItem>& items, const char* object, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(object));
  for (const ListItem& item : items) {
    auto* row = new QListWidgetItem(toQ(item.text), list);
    // Stored as qlonglong so pickedData can read it back with toLongLong.
    row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(item.data));
  }
  Page::enterWithoutCheck(list);
  return list;
}

QLineEdit* makeCounter(const char* object, int digits, QWidget* parent) {
  auto* counter = new QLineEdit(parent);
  counter->setObjectName(QString::fromLatin1(object));
  counter->setReadOnly(true);
  counter->setFocusPolicy(Qt::NoFocus);
  counter->setAlignment(Qt::AlignRight);
  // Sized from the font: for 3 digits, the width of "000" plus 16 pixels of margin.
  counter->setFixedWidth(counter->fontMetrics().horizontalAdvance(QString(digits, QChar('0'))) + 16);
  return counter;
}

long pickedData(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item ? static_cast<long>(item->data(Qt::UserRole).toLongLong()) : -1;
}

void insertPicked(QLineEdit* box, const std::string& item) {
  const bool selected = box->hasSelectedText();
  const int caret = selected ? box->selectionStart() : box->cursorPosition();
  const int length = selected ? static_cast<int>(box->selectedText().size()) : 0;
  const CaretEdit edit = InsertAtCaret(fromQ(box->text()), caret, length, item);
  // A long text must not be cut at the box's limit.
  if (box->maxLength() < static_cast<int>(edit.text.size())) box->setMaxLength(static_cast<int>(edit.text.size()));
  box->setText(toQ(edit.text));
  box->setFocus(Qt::OtherFocusReason);
  box->setCursorPosition(edit.caret);
}

}  // namespace korvo
