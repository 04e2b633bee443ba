#include "pages/qt_text.h"

namespace korvo {

QString toQ(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

std::string fromQ(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace korvo
