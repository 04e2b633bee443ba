// The page framework on its own, through a small page of the kind that marks the
// configuration unsaved by its pending flags (as the port switch, courtesy tone and ID
// pages do), and the empty pages.
#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

#include "gui/gui_support.h"
#include "link/controller_link.h"
#include "pages/page_registry.h"
#include "model/settings.h"

namespace korvo::test {
namespace {

// A page with one check box and one table list, bound to element 0 of FanSelect and element 2 of
// TOTReset; its two pending flags alone decide whether an Apply marks the configuration unsaved.
class FlagCountingPage : public Page {
 public:
  FlagCountingPage(PageContext& ctx, const PageInfo& info) : Page(ctx, info) {
    // Cleared before any binding; with it false, the second test expects Saved to follow
    // pageFlagsPending rather than the Apply itself.
    markUnsavedAtOnce_ = false;
    auto* layout = new QVBoxLayout(this);
    fan = bindCheck(new QCheckBox(QStringLiteral("All Xmt Activity"), this), SettingId::FanSelect, 0);
    // The list's rows come from TOTResetPoints; after Form_Load on the default configuration the
    // first test expects "After COS" shown.
    tot = bindTableList(new QComboBox(this), SettingId::TOTReset, 2, TOTResetPoints());
    layout->addWidget(fan);
    layout->addWidget(tot);
  }
  QCheckBox* fan;
  QComboBox* tot;

 protected:
  // Each store passes the setting's pending flag; after an Apply with the box checked, the second
  // test expects FanSelectPending set.
  void storeChanges() override {
    store(SettingId::FanSelect, 0, ctx_.cfg.FanSelectPending);
    store(SettingId::TOTReset, 2, ctx_.cfg.TOTResetPending[2]);
  }
  // True while either flag is set, even with no edit on the page, which is why an Apply of nothing
  // can still clear Saved.
  bool pageFlagsPending() const override { return ctx_.cfg.FanSelectPending || ctx_.cfg.TOTResetPending[2]; }
  std::string cancelSentence() const override { return "cancel"; }
  std::string cancelTitle() const override { return "CANCEL"; }
};

// Members are built in declaration order, so the script, link and context each get references to
// members declared above them.
class PageFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    // The info at index 10 supplies the page's texts; the first test expects its unapplied-changes
    // box titled "Unapplied Port Switch Changes".
    page = std::make_unique<FlagCountingPage>(ctx, pageDefs()[10].info);
    page->Form_Load();
  }
  Configuration cfg;
  QtUi ui;
  DialogScript script{ui};
  VirtualClock clock;
  PosixSerialPort port;
  SilentSound sound;
  ControllerLink link{ui, clock, port, sound, cfg};
  PageContext ctx{cfg, ui, link, clock};
  std::unique_ptr<FlagCountingPage> page;
};

TEST_F(PageFrameworkTest, ListsAndCheckBoxesSetTheMarkerToZero) {
  EXPECT_EQ(page->marker(), -1);
  EXPECT_EQ(page->tot->currentText(), "After COS");
  page->tot->setCurrentIndex(3);
  EXPECT_EQ(page->marker(), 0);
  // The working copy holds the chosen row's value, here expected as "3", before any Apply.
  EXPECT_EQ(page->workingCopy(SettingId::TOTReset, 2), "3");
  EXPECT_TRUE(Page::isMarkedChanged(page->tot));
  // Returning true holds the user; the script records the single question shown.
  EXPECT_TRUE(page->CheckUnappliedChanges());
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].title, "Unapplied Port Switch Changes");
}

TEST_F(PageFrameworkTest, FlagsLeftFromEarlierAppliesMarkUnsavedAgain) {
  page->fan->setChecked(true);
  ASSERT_TRUE(page->DoApply());
  EXPECT_TRUE(cfg.FanSelectPending);
  EXPECT_FALSE(cfg.Saved);
  cfg.Saved = true;  // the file was saved; the change has not been uploaded yet
  ASSERT_TRUE(page->DoApply());
  EXPECT_FALSE(cfg.Saved) << "an Apply without changes still finds the pending flag";
  cfg.FanSelectPending = false;  // uploaded
  cfg.Saved = true;
  ASSERT_TRUE(page->DoApply());
  EXPECT_TRUE(cfg.Saved);
}

TEST_F(PageFrameworkTest, ATableValueWithoutAnItemLeavesTheSelectionAlone) {
  cfg.TOTReset[2] = "9";
  // Load first, then show, so the controls are set from the working copy that now holds "9".
  page->LoadWorkingCopy();
  page->ShowWorkingCopy();
  EXPECT_EQ(page->tot->currentText(), "After COS") << "no item holds 9: the earlier selection stays";
  EXPECT_EQ(page->workingCopy(SettingId::TOTReset, 2), "9");
}

TEST_F(PageFrameworkTest, EmptyPagesNeverHoldTheUser) {
  for (int tab = 1; tab < kPageCount; ++tab) {
    // Every page from index 1 on, built from its own definition with no parent widget and owned by
    // the unique_ptr.
    std::unique_ptr<Page> empty(pageDefs()[static_cast<size_t>(tab)].create(ctx, pageDefs()[static_cast<size_t>(tab)].info, nullptr));
    empty->Form_Load();
    EXPECT_FALSE(empty->CheckUnappliedChanges()) << tab;
    EXPECT_TRUE(empty->DoApply());
  }
  // Across all those pages, not one question was shown.
  EXPECT_TRUE(script.boxes.empty());
}

}  // namespace
}  // namespace korvo::test
