#pragma once

class QWidget;

namespace mirevo {

// A page inside the window's scroll area (on a screen shorter than the page) keeps what the learner
// needs in view. Nothing happens when the page is not in a scroll area.

// Back to the top of the scroll area when the page's own top is scrolled out of view: the tabs come with it.
void scrollToPageTop(QWidget *page);
// `first` in view, and `below` too when both fit: `below` is brought in first, then `first`.
void keepInView(QWidget *page, QWidget *first, QWidget *below);

} // namespace mirevo
