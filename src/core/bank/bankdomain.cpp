/*
 * Holds the fixed exam names and categories as static lists, built on first use and shared by
 * reference from then on. The lookups by number and by name both go through the one table of
 * middle categories, so a category's number, name and large category cannot disagree between them.
 */
#include "core/bank/bankdomain.h"

namespace mirevo {

const QStringList &examNames()
{
    // The years 2023 down to 2009 give 15 × 2 = 30 names and 2008 down to 2004 give 5 more, 35 in
    // all. 「2008年プロマネ」 is therefore at index 30.
    static const QStringList names = [] {
        QStringList list;
        for (int year = 2023; year >= 2009; --year) {
            list << QStringLiteral("%1年プロマネ1").arg(year) << QStringLiteral("%1年プロマネ2").arg(year);
        }
        for (int year = 2008; year >= 2004; --year)
            list << QStringLiteral("%1年プロマネ").arg(year);
        return list;
    }();
    return names;
}

const QList<MiddleCategory> &middleCategories()
{
    // middleCategory finds an entry by position, so the numbers must run from 1 without gaps and
    // in order. The large category texts must match those in largeCategories exactly.
    static const QList<MiddleCategory> categories = {
        {1, QStringLiteral("基礎理論"), QStringLiteral("基礎理論")},
        {2, QStringLiteral("アルゴリズムとプログラミング"), QStringLiteral("基礎理論")},
        {3, QStringLiteral("コンピュータ構成要素"), QStringLiteral("コンピュータシステム")},
        {4, QStringLiteral("システム構成要素"), QStringLiteral("コンピュータシステム")},
        {5, QStringLiteral("ソフトウェア"), QStringLiteral("コンピュータシステム")},
        {6, QStringLiteral("ハードウェア"), QStringLiteral("コンピュータシステム")},
        {7, QStringLiteral("ヒューマンインタフェース"), QStringLiteral("技術要素")},
        {8, QStringLiteral("マルチメディア"), QStringLiteral("技術要素")},
        {9, QStringLiteral("データベース"), QStringLiteral("技術要素")},
        {10, QStringLiteral("ネットワーク"), QStringLiteral("技術要素")},
        {11, QStringLiteral("セキュリティ"), QStringLiteral("技術要素")},
        {12, QStringLiteral("システム開発技術"), QStringLiteral("開発技術")},
        {13, QStringLiteral("ソフトウェア開発管理技術"), QStringLiteral("開発技術")},
        {14, QStringLiteral("プロジェクトマネジメント"), QStringLiteral("プロジェクトマネジメント")},
        {15, QStringLiteral("サービスマネジメント"), QStringLiteral("サービスマネジメント")},
        {16, QStringLiteral("システム監査"), QStringLiteral("サービスマネジメント")},
        {17, QStringLiteral("システム戦略"), QStringLiteral("システム戦略")},
        {18, QStringLiteral("システム企画"), QStringLiteral("システム戦略")},
        {19, QStringLiteral("経営戦略マネジメント"), QStringLiteral("経営戦略")},
        {20, QStringLiteral("技術戦略マネジメント"), QStringLiteral("経営戦略")},
        {21, QStringLiteral("ビジネスインダストリ"), QStringLiteral("経営戦略")},
        {22, QStringLiteral("企業活動"), QStringLiteral("企業と法務")},
        {23, QStringLiteral("法務"), QStringLiteral("企業と法務")},
    };
    return categories;
}

const MiddleCategory *middleCategory(int number)
{
    const auto &all = middleCategories();
    // Number 23 reads index 22; 0 and 24 give nullptr. The pointer returned points into the static
    // list and stays valid.
    if (number < 1 || number > all.size())
        return nullptr;
    return &all[number - 1];
}

int middleCategoryNumber(const QString &name)
{
    for (const MiddleCategory &c : middleCategories())
        if (c.name == name)
            return c.number;
    return 0;
}

const QStringList &largeCategories()
{
    static const QStringList names = {
        QStringLiteral("基礎理論"),       QStringLiteral("コンピュータシステム"),
        QStringLiteral("技術要素"),       QStringLiteral("開発技術"),
        QStringLiteral("プロジェクトマネジメント"), QStringLiteral("サービスマネジメント"),
        QStringLiteral("システム戦略"),   QStringLiteral("経営戦略"),
        QStringLiteral("企業と法務"),
    };
    return names;
}

} // namespace mirevo
