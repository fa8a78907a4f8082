#pragma once

#include <QString>
#include <QStringList>

namespace mirevo {

// The last-answer marks and the check mark as the question table stores them.
inline const QString kRight = QStringLiteral("○");
inline const QString kWrong = QStringLiteral("×");
inline const QString kChecked = QStringLiteral("◆");
// Taking a mark off stores one blank, not null: the question was marked once.
inline const QString kUnchecked = QStringLiteral(" ");

// The answer letters, in the order the answer list offers them.
inline const QStringList kLetters{QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"),
                                  QStringLiteral("エ")};

// From a minute and a half on, an answer counts as slow (the help page tells the learner so): on the
// stopwatch and in the answer history alike.
inline constexpr int kSlowSeconds = 90;
inline bool isSlowAnswer(int seconds) { return seconds >= kSlowSeconds; }

} // namespace mirevo
