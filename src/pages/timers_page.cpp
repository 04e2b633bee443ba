/*
 * Builds the Timers page wholly from its declaration; it adds no widgets or behaviour.
 */
#include "pages/timers_page.h"

#include "pages/page_decls.h"

namespace korvo {

const PageDecl& TimersPage::declaration() { return TimersDeclaration(); }

TimersPage::TimersPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
}

}  // namespace korvo
