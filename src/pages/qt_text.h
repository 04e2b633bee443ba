#pragma once
// Text of the record and of the boxes is single-byte (Latin-1) text; it crosses into Qt
// here. The pages and the windows above them share these two.
#include <QString>

#include <string>

namespace korvo {

QString toQ(const std::string& text);
std::string fromQ(const QString& text);

}  // namespace korvo
