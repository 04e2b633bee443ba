#include "pages/qt_text.h"

#include <QLineEdit>
#include <QValidator>

namespace korvo {

QString toQ(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

std::string fromQ(const QString& text) { return text.toLatin1().toStdString(); }

namespace {

class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (c.unicode() > 0xFF) {
        refused_ = true;
        return Invalid;
      }
    return Acceptable;
  }
  // Whether the last refusal was this validator's (a box also refuses text past its length).
  bool takeRefusal() const {
    const bool r = refused_;
    refused_ = false;
    return r;
  }

 private:
  mutable bool refused_ = false;
};

}  // namespace

void refuseOutsideLatin1(QLineEdit* box, std::function<void()> tell) {
  auto* v = new Latin1Validator(box);
  box->setValidator(v);
  QObject::connect(box, &QLineEdit::inputRejected, box, [v, tell = std::move(tell)] {
    if (v->takeRefusal() && tell) tell();
  });
}

}  // namespace korvo
