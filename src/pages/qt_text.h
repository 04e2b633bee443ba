#pragma once
// Text of the record and of the boxes is single-byte (Latin-1) text; it crosses into Qt
// here. The pages and the windows above them share these.
#include <QString>

#include <functional>
#include <string>

class QLineEdit;

namespace korvo {

QString toQ(const std::string& text);
std::string fromQ(const QString& text);

// A box refuses text with a character outside Latin-1 as it comes (typed, pasted, dropped):
// the box keeps the text it had, and `tell` says why. Such a character has no byte in the
// record; taken in, it would turn into "?".
void refuseOutsideLatin1(QLineEdit* box, std::function<void()> tell);

// What a box says of a value it cannot take, when its field has no message of its own.
inline constexpr const char* kNotAcceptedText =
    "Value invalid.  It holds a character the controller cannot be sent (a line break, a character outside the "
    "ones this setting takes) or is longer than the setting allows";

}  // namespace korvo
