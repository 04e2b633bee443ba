#include "pages/page.h"


#include "model/configuration.h"
#include "platform/ui.h"

// Apply (re-check, store, reload) and Cancel Changes.

namespace korvo {

bool Page::recheckChanged() {
  auto fail = [this](QWidget* w) {
    if (w) keepFocus(w);
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                     "Changes were NOT applied due to errors"});
    return false;
  };
  // Every box whose value differs from the record, not only the one edited last: a focus
  // change the box did not see must not let a refused value through.
  for (auto& b : bindings_) {
    if (b.kind != Kind::Text || !b.row || b.row->partNo != 0) continue;
    if (b.chooser && b.port != 0 && b.port != currentPort_) continue;
    if (workingCopy(b.id, b.i, b.j) == referenceValue(b.id, b.i, b.j)) continue;
    if (!validate(b)) return fail(b.widget);
  }
  return true;
}

bool Page::recheckModel() {
  auto fail = [this](QWidget* w) {
    if (w) keepFocus(w);
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                     "Changes were NOT applied due to errors"});
    return false;
  };
  // Every element the page edits, against the model's check on the working copy as a
  // whole (elements behind a chooser, rules across settings): what Apply stores, the load
  // accepts.
  const Settings s = workingRecord();
  for (SettingId id : editedSettings()) {
    const bool tied = settingSpec(id).tied;
    for (auto [i, j] : elementsOf(id)) {
      const std::string& v = settingValue(s, id, i, j);
      if (!tied && v == recordValue(id, i, j)) continue;
      if (settingValid(s, id, v, i, j)) continue;
      for (auto& b : bindings_)
        if (b.kind == Kind::Text && b.row && b.id == id && b.i == i && b.j == j && b.row->partNo == 0 &&
            !validate(b))
          return fail(b.widget);
      fieldMessage("APPLY FAIL", "Changes were NOT applied due to errors" + std::string(kCrLf) + kCrLf +
                                     datKey(settingDef(id), i, j) + " holds '" + v + "', which is not valid");
      return false;
    }
  }
  return true;
}

Page::Binding* Page::recheckTarget(int m) {
  for (auto& b : bindings_) {
    if (b.kind != Kind::Text || b.fieldNo != m) continue;
    // A control behind a chooser shows the element to check; on a port tab, the visible
    // port's.
    if (b.chooser) {
      if (b.port == 0 || b.port == currentPort_) return &b;
      continue;
    }
    if (b.element == Element::PerPort && b.i == currentPort_) return &b;
    if (b.element == Element::PerItem) {
      auto it = lastItem_.find(m);
      const std::pair<int, int> wanted = it == lastItem_.end() ? std::make_pair(1, 0) : it->second;
      if (b.i == wanted.first && b.j == wanted.second) return &b;
    }
    if (b.element == Element::Single) return &b;
  }
  return nullptr;
}

bool Page::DoApply() {
  const int m = marker();
  if (m > 0) {
    // Only the field edited last is checked again: the others were checked on leaving.
    Binding* field = recheckTarget(m);
    if (field && !validate(*field)) {
      keepFocus(field->widget);
      ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                       "Changes were NOT applied due to errors"});
      return false;
    }
  }
  if (!recheckChanged()) return false;
  // The page's own rules across fields speak first, with their own messages.
  if (!checkBeforeStore()) return false;
  if (!recheckModel()) return false;
  storeChanges();
  // Pages that count flags left over from earlier Applies mark unsaved afterwards.
  if (!markUnsavedAtOnce_ && pageFlagsPending()) ctx_.cfg.Saved = false;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
  listEdited_ = false;
  return true;
}

void Page::storeStep(const StoreStep& step) {
  if (step.ids.empty()) return;
  for (auto [i, j] : elementsOf(step.ids.front()))
    for (SettingId id : step.ids) store(id, i, j);
}

void Page::storeChanges() {
  // A slot emptied (on entering, or by the user) and never left (its page or tab changed
  // under it) holds no value: it stays an empty slot, never an empty command for the
  // controller.
  if (decl_) {
    auto settle = [this](const GroupDecl& g) {
      for (const RowDecl& r : g.rows)
        if (r.blankOnFocus)
          for (auto [i, j] : elementsOf(r.id))
            if (trimBlanks(workingCopy(r.id, i, j)).empty()) temp(r.id, i, j) = r.blankOnFocus;
    };
    for (const TabDecl& t : decl_->tabs)
      for (const GroupDecl& g : t.groups) settle(g);
    for (const GroupDecl& g : decl_->aside) settle(g);
  }
  if (decl_ && !decl_->storeOrder.empty()) {
    for (const StoreStep& s : decl_->storeOrder) storeStep(s);
    return;
  }
  for (SettingId id : editedSettings()) storeStep({{id}});
}

bool Page::pageFlagsPending() const {
  for (SettingId id : editedSettings())
    for (auto [i, j] : elementsOf(id))
      if (const bool* f = pendingFlag(ctx_.cfg, id, i, j); f && *f) return true;
  return false;
}

bool Page::store(SettingId id, int index, bool& flag) {
  const std::string& w = workingCopy(id, index);
  std::string& r = settingValue(ctx_.cfg, id, index);
  if (w == r) return false;
  flag = true;
  r = w;
  if (markUnsavedAtOnce_) ctx_.cfg.Saved = false;
  return true;
}

bool Page::store(SettingId id, int i, int j) {
  const std::string& w = workingCopy(id, i, j);
  std::string& r = settingValue(ctx_.cfg, id, i, j);
  if (w == r) return false;
  if (bool* f = pendingFlag(ctx_.cfg, id, i, j)) *f = true;
  r = w;
  if (markUnsavedAtOnce_) ctx_.cfg.Saved = false;
  return true;
}

std::string Page::cancelSentence() const { return decl_ ? decl_->cancelSentence : ""; }

std::string Page::cancelTitle() const { return decl_ ? decl_->cancelTitle : ""; }

void Page::CancelChanges() {
  MessageBoxSpec box{Icon::Question, Buttons::YesNo, std::nullopt, cancelTitle(),
                     cancelSentence() + kCrLf + kCrLf + "Yes to proceed, No to return to editing without cancelling",
                     QuestionId::PageCancelChanges};
  if (ctx_.ui.message(box) != Answer::Yes) return;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
  listEdited_ = false;
}

}  // namespace korvo
