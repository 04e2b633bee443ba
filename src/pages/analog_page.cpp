/*
 * Constructing the page builds its widgets from AnalogDeclaration, the same declaration that
 * declaration() returns.
 */
#include "pages/analog_page.h"

#include "pages/page_decls.h"

namespace korvo {

const PageDecl& AnalogPage::declaration() { return AnalogDeclaration(); }

AnalogPage::AnalogPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
}

}  // namespace korvo
