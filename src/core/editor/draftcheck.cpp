/*
 * Checks a question held in memory by laying it out as a bank file row and running the row checker
 * on it, so that the editor and the bank file share the same rules. Figures take a separate path,
 * because a draft holds their bytes where a row names a file. The checker reports only line
 * numbers, which are turned back into field names at the end.
 */
#include "core/editor/draftcheck.h"

#include "core/bank/bankrows.h"
#include "core/bank/rowchecker.h"

namespace mirevo::editor {

namespace {

// Each field goes into the row at a line of its own, so that the checker's problems name their field.
constexpr int kRowLine = 1000;

// A name not listed here gives an empty text, which checkDraft treats as a missing value.
QString textOf(const BankQuestion &d, const QString &field)
{
    if (field == u"EXAM_NAME") return d.examName;
    if (field == u"CATEGORY") return d.category;
    if (field == u"category_main") return d.categoryMain;
    if (field == u"KEYWORD") return d.keyword;
    if (field == u"QUEST_STATE") return d.questState;
    if (field == u"ANSWER") return d.answer;
    if (field == u"CORRECT") return d.correct;
    if (field == u"EXPLAIN_STATE") return d.explainState;
    if (field == u"POINT") return d.point;
    if (field == u"SOURCE") return d.source;
    return {};
}

// Any whole-number field other than ID and NUMBER gets the category number, so a new numeric rule
// needs its own line here.
double numberOf(const BankQuestion &d, const QString &field)
{
    if (field == u"ID") return double(d.id);
    if (field == u"NUMBER") return d.number;
    return d.categoryNumber;
}

} // namespace

QString figureProblem(const QByteArray &bytes, const ImageCheck &imageCheck)
{
    // No figure is no problem; the size is tested before the image is decoded.
    if (bytes.isEmpty())
        return {};
    // The size is rounded up to whole KB, so 1025 bytes show as 2 KB.
    if (bytes.size() > kMaxFigureBytes)
        return QStringLiteral("図が大きすぎます (%1 KB、上限 %2 KB)").arg((bytes.size() + 1023) / 1024).arg(kMaxFigureBytes / 1024);
    if (const QString why = imageCheck(bytes); !why.isEmpty())
        return QStringLiteral("図を PNG 画像として読めません: %1").arg(why);
    return {};
}

QList<FieldProblem> checkDraft(const BankQuestion &draft, const ImageCheck &imageCheck)
{
    bankfile::RawRow row;
    row.line = kRowLine;
    const QList<bankfile::FieldRule> &rules = bankfile::fieldRules();
    for (int i = 0; i < rules.size(); ++i) {
        const bankfile::FieldRule &rule = rules[i];
        bankfile::RawValue value;
        value.line = i + 1;
        if (rule.kind == bankfile::Kind::Figure) {
            continue; // figures are bytes here, checked below
        } else if (rule.kind == bankfile::Kind::WholeNumber) {
            // The checker is told below that numbers are numbers, so a number given as text would
            // be a fault.
            value.type = bankfile::RawValue::Number;
            value.number = numberOf(draft, rule.name);
        } else {
            value.text = textOf(draft, rule.name);
            if (value.text.isEmpty())
                continue; // as the readers leave out an empty cell
        }
        row.fields.insert(rule.name, value);
    }

    bankfile::Problems problems;
    // The checker keeps references to the problems and to this image check, so both are named
    // variables that outlive it.
    const ImageCheck none = [](const QByteArray &) { return QString(); };
    bankfile::RowChecker checker(problems, {}, none, true);
    checker.check(row);

    QList<FieldProblem> found;
    for (const BankProblem &p : std::as_const(problems.list)) {
        const QString field = p.line >= 1 && p.line <= rules.size() ? rules[p.line - 1].name : QString();
        // A missing required field is reported at the row's line with its name first.
        QString name = field;
        // The row's line lies beyond the rule lines, so the name is still empty here and is taken
        // from the start of the reason. The space in the comparison keeps "category" from matching
        // "category_main".
        if (name.isEmpty())
            for (const bankfile::FieldRule &rule : rules)
                if (p.reason.startsWith(rule.name + u' '))
                    name = rule.name;
        found.append({name, p.reason});
    }
    if (const QString why = figureProblem(draft.questFig, imageCheck); !why.isEmpty())
        found.append({QStringLiteral("QUEST_FIG"), why});
    if (const QString why = figureProblem(draft.explainFig, imageCheck); !why.isEmpty())
        found.append({QStringLiteral("EXPLAIN_FIG"), why});
    return found;
}

} // namespace mirevo::editor
