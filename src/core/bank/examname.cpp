#include "core/bank/examname.h"

#include <QRegularExpression>

namespace mirevo {

namespace {

constexpr int kFirstYear = 2004;
constexpr int kFirstTwoPaperYear = 2009;
constexpr int kLastYear = 2099;

const QString kPaperWord = QStringLiteral("年プロマネ");

// "YYYY年プロマネ" with an optional 1 or 2 after it, in ASCII digits only.
const QRegularExpression &paperShape()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})年プロマネ([12]?)$"));
    return re;
}

// Anything that reads like a paper's name once full-width forms and spaces are folded: digits, then 年,
// then プロマネ.
bool looksLikePaper(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+年プロマネ"));
    QString folded = name.normalized(QString::NormalizationForm_KC);
    folded.remove(QRegularExpression(QStringLiteral("\\s")));
    return re.match(folded).hasMatch();
}

} // namespace

ExamKind examKind(const QString &name)
{
    const auto m = paperShape().match(name);
    if (m.hasMatch()) {
        const int year = m.captured(1).toInt();
        const bool numbered = !m.captured(2).isEmpty();
        if (year >= kFirstTwoPaperYear && year <= kLastYear && numbered)
            return ExamKind::PastPaper;
        if (year >= kFirstYear && year < kFirstTwoPaperYear && !numbered)
            return ExamKind::PastPaper;
        return ExamKind::Invalid;
    }
    if (name.trimmed().isEmpty() || name != name.trimmed() || name.size() > kMaxOwnExamNameLength
        || name.contains(u'\n') || looksLikePaper(name))
        return ExamKind::Invalid;
    return ExamKind::Own;
}

bool isMorningTwoPaper(const QString &name)
{
    return isPastPaper(name) && !name.endsWith(u'1');
}

QString examNameProblem(const QString &name)
{
    if (examKind(name) != ExamKind::Invalid)
        return {};
    if (name.trimmed().isEmpty())
        return QStringLiteral("試験名が空です");
    if (name.contains(u'\n'))
        return QStringLiteral("試験名「%1」は 1 行で書きます").arg(name.section(u'\n', 0, 0));
    if (name.size() > kMaxOwnExamNameLength)
        return QStringLiteral("試験名「%1…」は %2 文字までです").arg(name.left(10)).arg(kMaxOwnExamNameLength);
    return QStringLiteral("試験名「%1」は過去問の名前として読めません (「2009年プロマネ1」〜「%2年プロマネ2」の"
                          "半角数字、2004〜2008 年は「2008年プロマネ」。自作の問題には「自作問題」のような別の名前を付けます)")
        .arg(name)
        .arg(kLastYear);
}

QString pastPaperCondition(const QString &column)
{
    return QStringLiteral("((%1 GLOB '[0-9][0-9][0-9][0-9]年プロマネ[12]' AND substr(%1,1,4) BETWEEN '%2' AND '%3') "
                          "OR (%1 GLOB '[0-9][0-9][0-9][0-9]年プロマネ' AND substr(%1,1,4) BETWEEN '%4' AND '%5'))")
        .arg(column)
        .arg(kFirstTwoPaperYear)
        .arg(kLastYear)
        .arg(kFirstYear)
        .arg(kFirstTwoPaperYear - 1);
}

ExamOrderKeys examOrderKeys(const QString &column)
{
    const QString paper = pastPaperCondition(column);
    // A paper's name is four digits, 年プロマネ and for 2009 on the paper's digit: the tenth character,
    // empty (cast to 0) for the one paper of a year before.
    return {QStringLiteral("(CASE WHEN %1 THEN 0 ELSE 1 END)").arg(paper),
            QStringLiteral("(CASE WHEN %1 THEN -(CAST(substr(%2,1,4) AS INTEGER)*10+CAST(substr(%2,10) AS INTEGER)) END)")
                .arg(paper, column)};
}

QString examOrder(const QString &column)
{
    const ExamOrderKeys keys = examOrderKeys(column);
    return QStringLiteral("%1,%2,%3").arg(keys.own, keys.paper, column);
}

bool examBefore(const QString &a, const QString &b)
{
    const bool pa = isPastPaper(a);
    const bool pb = isPastPaper(b);
    if (pa != pb)
        return pa;
    if (pa)
        return a > b;
    // The engine compares text by its UTF-8 bytes, which differs from UTF-16 beyond the basic plane.
    return a.toUtf8() < b.toUtf8();
}

} // namespace mirevo
