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

// The answer letter a typed key chooses, as its index in kLetters, or -1: the digits 1 to 4 (also
// full-width), the letters themselves (also half-width katakana) and their romaji vowels a, i, u, e.
inline int letterForKey(const QString &typed)
{
    static const QStringList keys[] = {
        {QStringLiteral("1"), QStringLiteral("１"), QStringLiteral("ア"), QStringLiteral("ｱ"), QStringLiteral("a")},
        {QStringLiteral("2"), QStringLiteral("２"), QStringLiteral("イ"), QStringLiteral("ｲ"), QStringLiteral("i")},
        {QStringLiteral("3"), QStringLiteral("３"), QStringLiteral("ウ"), QStringLiteral("ｳ"), QStringLiteral("u")},
        {QStringLiteral("4"), QStringLiteral("４"), QStringLiteral("エ"), QStringLiteral("ｴ"), QStringLiteral("e")}};
    const QString key = typed.toLower();
    for (int i = 0; i < 4; ++i)
        if (keys[i].contains(key))
            return i;
    return -1;
}

} // namespace mirevo
