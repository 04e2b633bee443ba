// What Apply on the macros, special codes and DTMF memories pages leaves for the selective
// update: exactly the changed settings reach the simulated controller, and nothing else.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

class PageUploadTest : public SimulatedControllerTest {
 protected:
  void SetUp() override {
    SimulatedControllerTest::SetUp();
    startWithController();
  }

  Page* showPage(int tab) {
    window->tabBar()->setCurrentIndex(tab);
    return window->page(tab);
  }
  QLineEdit* edit(Page* p, const QString& name) { return p->findChild<QLineEdit*>(name); }
  void apply(Page* p) { QTest::mouseClick(p->findChild<QPushButton*>("Apply"), Qt::LeftButton); }
};

TEST_F(PageUploadTest, SelectiveUpdateSendsExactlyTheAppliedChangesOfTheThreePages) {
  // Macros: functions of macro 3, the code of short macro 7, the ports of macro 12.
  Page* macros = showPage(2);
  typeInto(edit(macros, "MacroSet_3"), "001 013");
  leaveBox(edit(macros, "MacroSet_3"));
  macros->tabs()->setCurrentIndex(4);
  typeInto(edit(macros, "ShortMacroCodeSet_7"), "123");
  leaveBox(edit(macros, "ShortMacroCodeSet_7"));
  // The Tab key went on into short macro 8, which was emptied for typing; the tab change
  // under it leaves it unchecked, and it must still not go out as an empty macro.
  macros->tabs()->setCurrentIndex(6);
  macros->findChild<QComboBox*>("MacroNum")->setCurrentIndex(11);
  QComboBox* ports = macros->findChild<QComboBox*>("PortToAllow");
  ports->setCurrentIndex(ports->findText("Ports 1 & 3"));
  apply(macros);

  // Special codes: the answer code and one toll restriction.
  Page* special = showPage(9);
  typeInto(edit(special, "AnswerCodeSet"), "4321");
  leaveBox(edit(special, "AnswerCodeSet"));
  typeInto(edit(special, "TollRestrictSet"), "911");
  QTest::mouseClick(special->findChild<QPushButton*>("TollAdd"), Qt::LeftButton);
  apply(special);

  // DTMF memories: memory 4 and the duration.
  Page* dtmf = showPage(7);
  typeInto(edit(dtmf, "DTMFSet_4"), "12a#");
  leaveBox(edit(dtmf, "DTMFSet_4"));
  typeInto(edit(dtmf, "DTMFDurSet"), "80");
  leaveBox(edit(dtmf, "DTMFDurSet"));
  apply(dtmf);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();

  const std::vector<std::string> lines = selectiveUpdate();
  EXPECT_EQ(lines, (std::vector<std::string>{"1*400203001013", "1*40051213", "1*205047123", "1*21050412A#",
                                             "1*210680", "1*20634321", "1*2062001911"}));
  const Configuration controller = sim.record();
  EXPECT_EQ(controller.Macro[3], "001 013");
  EXPECT_EQ(controller.ShortMacroCode[7], "123");
  EXPECT_EQ(controller.PortToAllow[12], "13");
  EXPECT_EQ(controller.AnswerCode, "4321");
  EXPECT_EQ(controller.TollRestrict[1], "911");
  EXPECT_EQ(controller.DTMF[4], "1 2 A #");
  EXPECT_EQ(controller.DTMFDur, "80");
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.ShortMacro[8], "NONE STORED");
  EXPECT_FALSE(cfg.ShortMacroPending[8]);
  EXPECT_FALSE(cfg.MacroPending[3] || cfg.ShortMacroCodePending[7] || cfg.PortToAllowPending[12] ||
               cfg.AnswerCodePending || cfg.TollRestrictPending[1] || cfg.DTMFPending[4] || cfg.DTMFDurPending);
}

}  // namespace
}  // namespace korvo::test
