#pragma once

#include <QString>
#include <QStringList>

#include <QList>

namespace mirevo {

// The fixed values of the question bank's classification fields. The menu's selections compare
// EXAM_NAME, CATEGORY and category_main with exactly these texts, so a bank that uses any other
// spelling would have questions that no selection ever finds.

// The 35 exam papers of 2004–2023, newest first (what generated databases hold). From 2009 on each year
// has two papers ("…1", "…2"); 2004–2008 have one paper each and no digit after the name. Which names a
// bank may use, later papers and the learner's own, is examname.h's rule.
const QStringList &examNames();

struct MiddleCategory
{
    int number;    // 1 to 23: category_number
    QString name;  // CATEGORY
    QString large; // category_main
};

// The 23 middle categories in number order, each with the large category it belongs to.
const QList<MiddleCategory> &middleCategories();
// The middle category with this number, or nullptr outside 1 to 23.
const MiddleCategory *middleCategory(int number);
// The number of the middle category with this CATEGORY text, 0 for none of the 23.
int middleCategoryNumber(const QString &name);
// The 9 large categories in menu order.
const QStringList &largeCategories();

} // namespace mirevo
