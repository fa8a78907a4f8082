#pragma once

#include <QString>

class QWidget;

namespace mirevo {

class StudySession;

// What the learner reads when the file in use cannot be written (write-protected, or opened read-only on
// a nearly full disk): once at start-up, and at each attempt to store something.

// The start-up warning naming the file; empty when the session can write.
QString readOnlyStartWarning(const StudySession &session);
// Whether the session can store anything now. If not, says why in a warning (after notDone, such as
// "解答は保存されていません。") and returns false; with no file open it returns false and says nothing.
bool canStore(QWidget *parent, const StudySession &session, const QString &notDone);

} // namespace mirevo
