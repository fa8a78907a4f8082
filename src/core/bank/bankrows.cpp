/*
 * Keeps the one table of field names a bank row may carry, and derives both the lookup and the
 * refusal message from it. findField matches a name against the table whatever its case, and
 * unknownFieldReason words the answer for a name that is not in it.
 */
#include "core/bank/bankrows.h"

#include <QStringList>

namespace mirevo::bankfile {

const QList<FieldRule> &fieldRules()
{
    // Built on the first call and kept until the program ends, so the pointers findField hands out
    // stay valid.
    static const QList<FieldRule> rules = {
        {QStringLiteral("ID"), Kind::WholeNumber, true},
        {QStringLiteral("EXAM_NAME"), Kind::ShortText, true},
        {QStringLiteral("NUMBER"), Kind::WholeNumber, true},
        {QStringLiteral("category_number"), Kind::WholeNumber, true},
        {QStringLiteral("CATEGORY"), Kind::ShortText, true},
        {QStringLiteral("category_main"), Kind::ShortText, true},
        {QStringLiteral("KEYWORD"), Kind::ShortText, false},
        {QStringLiteral("QUEST_STATE"), Kind::LongText, true},
        {QStringLiteral("QUEST_FIG"), Kind::Figure, false},
        {QStringLiteral("ANSWER"), Kind::LongText, true},
        {QStringLiteral("CORRECT"), Kind::ShortText, true},
        {QStringLiteral("EXPLAIN_STATE"), Kind::LongText, false},
        {QStringLiteral("EXPLAIN_FIG"), Kind::Figure, false},
        {QStringLiteral("POINT"), Kind::LongText, false},
        {QStringLiteral("SOURCE"), Kind::ShortText, false},
    };
    return rules;
}

const FieldRule *findField(const QString &name)
{
    for (const FieldRule &rule : fieldRules()) {
        // "quest_fig" finds the rule spelt "QUEST_FIG", and that spelling is the key
        // RawRow::fields uses.
        if (rule.name.compare(name, Qt::CaseInsensitive) == 0)
            return &rule;
    }
    return nullptr;
}

namespace {

bool isLearnerField(const QString &name)
{
    for (const char *learner : {"HANTEI", "CKMARK", "study_date"}) {
        if (name.compare(QLatin1String(learner), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString unknownFieldReason(const QString &name)
{
    // Asked first, so that "hantei" is told why it is refused instead of getting the list of
    // usable names.
    if (isLearnerField(name))
        return QStringLiteral("%1 は学習者の記録なので問題集には書けません").arg(name);
    QStringList names;
    for (const FieldRule &rule : fieldRules())
        names << rule.name;
    return QStringLiteral("知らない項目名「%1」(使える項目名は %2)").arg(name, names.join(QStringLiteral(", ")));
}

} // namespace mirevo::bankfile
