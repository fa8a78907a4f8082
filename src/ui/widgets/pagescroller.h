#pragma once

class QScrollArea;
class QWidget;

namespace mirevo {

// Puts a page's content below its header into a scroll area of the page's own, so that on a screen
// smaller than the page the window's tabs and the page's header stay in view and only the content
// scrolls. A page laid out by a box layout keeps its first `headerItems` items fixed above the scroll
// area; a page whose controls sit at fixed places keeps those lying wholly above `headerHeight` pixels.
// The scroll area is named "pageContentScroller"; the controls keep their page as an ancestor.
QScrollArea *scrollBelowHeader(QWidget *page, int headerItems = 0, int headerHeight = 0);

// The scroll area holding a page's content (see scrollBelowHeader), or the nearest one around the
// widget; null when there is none.
QScrollArea *contentScrollerOf(QWidget *widget);

} // namespace mirevo
