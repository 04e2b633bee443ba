// Random edits through the real widgets of every page, as a careless user makes them:
// values in and out of range, pasted text with line breaks, characters outside Latin-1,
// very long text. Whatever Apply lets into the record, Save writes a file that the load
// takes back with no report entry and as the same record.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "datfile/dat_load.h"
#include "gui/gui_support.h"
#include "pages/page.h"
#include "support/scripted_ui.h"

namespace korvo::test {
namespace {

class EditProperty : public MainWindowTest {};

QString randomText(std::mt19937& rng) {
  static const QStringList palette = {
      "0", "1", "5", "50", "90", "255", "256", "32768", "-5", "A5", "D", "DD", "1#*", "12X3", "5551212",
      "555-1212", "QUELL", "Q U E L L", "HELLO", "001 002", "NONE", "NONE STORED", "K 9", "", " 7 ",
      "12\n[X]\nLock=9", "5\r\n6", "C\u00e9", "\u20ac12", "\u4e2d", "a=b", ";x", "[Timers]"};
  std::uniform_int_distribution<qsizetype> pick(0, palette.size());
  const qsizetype k = pick(rng);
  if (k < palette.size()) return palette[k];
  return QString(std::uniform_int_distribution<int>(100, 5000)(rng), QChar('9'));
}

TEST_F(EditProperty, RandomEditsOnEveryPageSaveAFileTheLoadTakesAsItIs) {
  const auto dat = writeDefaults("edits.dat", true);
  start();
  openFile(dat);
  ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
  // Three rounds over every page in the suite (a few hundred edits); KORVO_EDIT_ROUNDS runs
  // a longer one, on a seed of its own.
  const char* more = std::getenv("KORVO_EDIT_ROUNDS");
  const unsigned seed = more ? std::random_device{}() : 2121u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  QTabBar* bar = window->tabBar();
  const int rounds = more ? std::max(1, std::atoi(more)) : 3;
  for (int round = 0; round < rounds; ++round) {
    for (int tab = 0; tab < bar->count(); ++tab) {
      SCOPED_TRACE(tab);
      activate();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
      ASSERT_EQ(bar->currentIndex(), tab) << script->titles();
      Page* page = window->page(tab);
      if (!page) continue;
      std::vector<QLineEdit*> boxes;
      for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) boxes.push_back(e);
      if (boxes.empty()) continue;
      std::uniform_int_distribution<size_t> which(0, boxes.size() - 1);
      for (int k = 0; k < 10; ++k) {
        QLineEdit* box = boxes[which(rng)];
        const QString text = randomText(rng);
        activate();
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        // The test keyboard types only printable ASCII; anything else is pasted.
        bool typeable = text.size() <= 40;
        for (QChar c : text) typeable = typeable && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        if (rng() % 2 || !typeable) {
          QApplication::clipboard()->setText(text);
          QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (text.isEmpty()) {
          QTest::keyClick(box, Qt::Key_Delete);
        } else {
          QTest::keyClicks(box, text);
        }
        leaveBox(box);
      }
      activate();
      QTest::mouseClick(page->findChild<QPushButton*>("Apply"), Qt::LeftButton);
      if (page->marker() != -1) {
        // Refused: the edits go, as the user would throw them away.
        script->answers.push_back(Answer::Yes);
        QTest::mouseClick(page->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
      }
      ASSERT_EQ(page->marker(), -1) << script->titles();
    }
  }
  // Some of the edits went through (the record is no longer the defaults).
  Configuration defaults;
  defaults.HasRTC = true;
  FillDefaults(defaults);
  int changed = 0;
  forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
    changed += settingValue(defaults, def.id, i, j) != settingValue(window->cfg(), def.id, i, j);
  });
  EXPECT_GT(changed, 0);
  trigger("mnuFileSave");
  ASSERT_TRUE(window->cfg().Saved) << script->titles();

  ScriptedUi quiet;
  VirtualClock clock2;
  Configuration loaded;
  loaded.DatFilePath = dat.string();
  LoadCounts counts;
  ASSERT_EQ(FileLoad(loaded, quiet, clock2, dir / "check.log", {}, &counts), LoadResult::Loaded);
  // A remote base memory filled in part keeps its warning: that is no refused value.
  EXPECT_EQ(counts.errors, 0) << counts.report;
  forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
    EXPECT_EQ(settingValue(loaded, def.id, i, j), settingValue(window->cfg(), def.id, i, j)) << datKey(def, i, j);
  });
}

}  // namespace
}  // namespace korvo::test
