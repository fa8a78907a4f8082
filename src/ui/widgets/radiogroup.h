#pragma once

class QGroupBox;

namespace mirevo {

// A radio group as the window's radio groups look: its items at a smaller size than the window's font
// (four stacked items overlap otherwise), placed below a top margin of one text line in columns filled
// top to bottom (the group's "columns" property, 1 when unset), each item one equal share of the
// remaining height. The items are placed again whenever the group's font or size changes.
void arrangeRadioGroup(QGroupBox *group);

// Index of the chosen item of a group in the form's order (left column top to bottom, then the next),
// -1 when none is chosen.
int chosenRadioItem(const QGroupBox *group);
// The chosen item of a group whose form chooses one at the start: an exclusive group cannot be emptied by
// the learner, so there always is one; the first stands in should a form ever come without.
int chosenOrFirst(const QGroupBox *group);

} // namespace mirevo
