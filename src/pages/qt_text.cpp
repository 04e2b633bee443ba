#include "pages/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace korvo {

QString toQ(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

std::string fromQ(const QString& text) { return text.toLatin1().toStdString(); }

namespace {

bool outsideLatin1(const QString& text);

class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    if (!outsideLatin1(input)) return Acceptable;
    refused_ = true;
    return Invalid;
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

bool outsideLatin1(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return true;
  return false;
}

// A paste by key is looked at before the box takes it: a full box would drop it unseen.
class PasteWatch : public QObject {
 public:
  PasteWatch(QObject* parent, std::function<void()> tell) : QObject(parent), tell_(std::move(tell)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
        outsideLatin1(QGuiApplication::clipboard()->text())) {
      tell_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> tell_;
};

}  // namespace

void refuseOutsideLatin1(QLineEdit* box, std::function<void()> tell) {
  auto* v = new Latin1Validator(box);
  box->setValidator(v);
  QObject::connect(box, &QLineEdit::inputRejected, box, [v, tell] {
    if (v->takeRefusal()) tell();
  });
  box->installEventFilter(new PasteWatch(box, std::move(tell)));
}

}  // namespace korvo
