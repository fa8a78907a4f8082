/*
 * Turns one raw row at a time into a checked BankQuestion, or into entries in the shared problem
 * list. check() walks the fields through typed helpers, which fetch the raw value, report what is
 * wrong with it through fail() and return an empty result, so the walk goes on and one pass finds
 * the faults of several fields. The current row and its verdict are reset by each call, while the
 * IDs seen and the figures read last as long as the checker. One checker therefore has to serve
 * all rows among which IDs must be unique.
 */
#include "core/bank/rowchecker.h"

#include "core/bank/bankdomain.h"
#include "core/bank/examname.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace mirevo::bankfile {

namespace {

QString normalizedText(QString text)
{
    // The pair must go first: replacing single carriage returns before it would turn "a\r\nb" into
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

RowChecker::RowChecker(Problems &problems, const QDir &folder, const ImageCheck &imageCheck, bool numbersAreNumbers)
    : m_problems(problems), m_folder(folder), m_imageCheck(imageCheck), m_numbersAreNumbers(numbersAreNumbers)
{
}

std::optional<BankQuestion> RowChecker::check(const RawRow &row)
{
    // The helpers read the row through this pointer, so they may be called only from within
    // check().
    m_row = &row;
    m_ok = true;
    BankQuestion q;
    q.file = m_problems.file;
    q.line = row.line;

    const auto id = wholeNumber(QStringLiteral("ID"), 1);
    if (id) {
        q.id = *id;
        // The first row with an ID claims it, even if that row fails another check. Later rows
        // with that ID are reported and point back to the first one's line.
        if (m_idLines.contains(q.id))
            fail(QStringLiteral("ID"), QStringLiteral("ID %1 は %2 行目の問題と重複しています").arg(q.id).arg(m_idLines[q.id]));
        else
            m_idLines.insert(q.id, lineOf(QStringLiteral("ID")));
    }

    q.examName = shortText(QStringLiteral("EXAM_NAME"));
    if (!q.examName.isEmpty()) {
        if (const QString why = examNameProblem(q.examName); !why.isEmpty())
            fail(QStringLiteral("EXAM_NAME"), QStringLiteral("EXAM_NAME: ") + why);
    }

    if (const auto number = wholeNumber(QStringLiteral("NUMBER"), 1))
        q.number = int(*number);

    q.category = shortText(QStringLiteral("CATEGORY"));
    q.categoryMain = shortText(QStringLiteral("category_main"));
    if (const auto number = wholeNumber(QStringLiteral("category_number"), 1)) {
        // The cap keeps a huge number from wrapping when narrowed to int: 4294967297 would become
        // 1 and pass as the first category. Capped to 1000 it finds no category, and the message
        // still shows the number as written.
        const MiddleCategory *middle = middleCategory(int(qMin<qint64>(*number, 1000)));
        if (!middle) {
            fail(QStringLiteral("category_number"),
                 QStringLiteral("category_number は 1 から 23 の整数です (「%1」)").arg(*number));
        } else {
            q.categoryNumber = middle->number;
            // An empty name was already reported by shortText, so only a name that is present is
            // compared here.
            if (!q.category.isEmpty() && q.category != middle->name)
                fail(QStringLiteral("CATEGORY"),
                     QStringLiteral("CATEGORY「%1」は category_number %2 の中分類「%3」と一致しません")
                         .arg(q.category)
                         .arg(middle->number)
                         .arg(middle->name));
            if (!q.categoryMain.isEmpty() && q.categoryMain != middle->large)
                fail(QStringLiteral("category_main"),
                     QStringLiteral("category_main「%1」は中分類「%2」の大分類「%3」と一致しません")
                         .arg(q.categoryMain, middle->name, middle->large));
        }
    }

    q.keyword = shortText(QStringLiteral("KEYWORD"));
    q.questState = longText(QStringLiteral("QUEST_STATE"));
    q.answer = longText(QStringLiteral("ANSWER"));
    // A blank answer was already reported by longText, and its line count would add nothing.
    if (!q.answer.trimmed().isEmpty())
        checkAnswerLines(q.answer);
    q.correct = shortText(QStringLiteral("CORRECT"));
    static const QStringList choices = {QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"),
                                        QStringLiteral("エ")};
    if (!q.correct.isEmpty() && !choices.contains(q.correct))
        fail(QStringLiteral("CORRECT"), QStringLiteral("CORRECT は ア・イ・ウ・エ のどれか一つです (「%1」)").arg(q.correct));
    q.explainState = longText(QStringLiteral("EXPLAIN_STATE"));
    q.point = longText(QStringLiteral("POINT"));
    q.source = shortText(QStringLiteral("SOURCE"));
    q.questFig = figure(QStringLiteral("QUEST_FIG"), &q.questFigName);
    q.explainFig = figure(QStringLiteral("EXPLAIN_FIG"), &q.explainFigName);

    if (!m_ok)
        return std::nullopt;
    return q;
}

const FieldRule &RowChecker::rule(const QString &name) const
{
    // name must be a field of fieldRules(): the pointer is used without a test, and findField
    // gives nullptr for other names.
    return *findField(name);
}

int RowChecker::lineOf(const QString &name) const
{
    // Falls back to the row's line when the field is absent or carries no line of its own (0).
    const auto it = m_row->fields.constFind(name);
    return it != m_row->fields.cend() && it->line > 0 ? it->line : m_row->line;
}

void RowChecker::fail(const QString &name, const QString &reason)
{
    m_problems.add(lineOf(name), reason);
    m_ok = false;
}

const RawValue *RowChecker::value(const QString &name)
{
    const auto it = m_row->fields.constFind(name);
    // Absence is reported here, and only for required fields. Callers get nullptr in both cases
    // and return their empty result.
    if (it == m_row->fields.cend()) {
        if (rule(name).required)
            fail(name, QStringLiteral("%1 がありません").arg(name));
        return nullptr;
    }
    return &*it;
}

std::optional<qint64> RowChecker::wholeNumber(const QString &name, qint64 minimum)
{
    const RawValue *v = value(name);
    if (!v)
        return std::nullopt;
    std::optional<qint64> n;
    QString shown;
    if (v->type == RawValue::Number) {
        shown = QString::number(v->number, 'g', 17);
        // Refuses infinities, NaN and fractions (3.5 differs from its floor, 3). The bound lies
        // just below 2^53, up to which a double holds every whole number exactly, so the
        // conversion to qint64 changes nothing.
        if (std::isfinite(v->number) && std::floor(v->number) == v->number && std::fabs(v->number) < 9.0e15)
            n = qint64(v->number);
    } else if (v->type == RawValue::Text && m_numbersAreNumbers) {
        // Where the format has numbers of its own, a quoted "12" is an error. Otherwise the text
        // is parsed below.
        fail(name, QStringLiteral("%1 は数値で書きます。\"\" で囲みません (「\"%2\"」)").arg(name, v->text));
        return std::nullopt;
    } else if (v->type == RawValue::Text) {
        shown = v->text;
        bool ok = false;
        // Spaces around the digits are accepted. Text such as "12a" or a number too large for
        // qint64 clears ok and ends in the common message below.
        const qint64 parsed = v->text.trimmed().toLongLong(&ok);
        if (ok)
            n = parsed;
    }
    // A value that is neither text nor number also ends here, with nothing to show between the
    // brackets.
    if (!n || *n < minimum) {
        fail(name, QStringLiteral("%1 は正の整数です (「%2」)").arg(name, shown));
        return std::nullopt;
    }
    return n;
}

QString RowChecker::text(const QString &name)
{
    const RawValue *v = value(name);
    if (!v)
        return {};
    if (v->type != RawValue::Text) {
        fail(name, QStringLiteral("%1 は文字列 \"…\" で書きます").arg(name));
        return {};
    }
    return normalizedText(v->text);
}

// Short fields are compared with fixed lists; spaces around them (common in spreadsheet cells) are
// not part of the value.
QString RowChecker::shortText(const QString &name)
{
    const QString t = text(name).trimmed();
    // The last condition leaves out an absent field, which value() has already reported.
    if (t.isEmpty() && rule(name).required && m_row->fields.contains(name))
        fail(name, QStringLiteral("%1 が空です").arg(name));
    return t;
}

QString RowChecker::longText(const QString &name)
{
    const QString t = text(name);
    // Trimming is only for this test. The text is returned with its spaces and indentation.
    if (t.trimmed().isEmpty() && rule(name).required && m_row->fields.contains(name))
        fail(name, QStringLiteral("%1 が空です").arg(name));
    return t;
}

// The study page shows the choices as they are written and the learner picks a letter from the list
// beside them: the four lines must carry the four letters, in order, each with its full-width space.
void RowChecker::checkAnswerLines(const QString &answer)
{
    QStringList lines = answer.split(u'\n');
    // Blank lines are dropped only beyond the fourth, so four choices and a final line break pass,
    // while a blank fourth line stays and fails the letter test. The stored answer keeps its line
    // break.
    while (lines.size() > 4 && lines.last().trimmed().isEmpty())
        lines.removeLast(); // a line break after the last choice
    static const QStringList starts = {QStringLiteral("ア　"), QStringLiteral("イ　"), QStringLiteral("ウ　"),
                                       QStringLiteral("エ　")};
    const QString rule = QStringLiteral("ANSWER は 4 行で、各行を「ア　」「イ　」「ウ　」「エ　」(全角空白) で始めます");
    if (lines.size() != 4) {
        fail(QStringLiteral("ANSWER"), rule + QStringLiteral(" (%1 行あります)").arg(lines.size()));
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (!lines[i].startsWith(starts[i])) {
            // Reports the first wrong line only, since one missing line start often shifts the
            // ones after it.
            fail(QStringLiteral("ANSWER"), rule + QStringLiteral(" (%1 行目「%2」)").arg(i + 1).arg(lines[i].left(10)));
            return;
        }
}

QByteArray RowChecker::figure(const QString &name, QString *figureName)
{
    const QString path = shortText(name);
    *figureName = path;
    if (path.isEmpty())
        return {};
    // Cleaning first exposes paths that climb out midway: "a/../../x.png" becomes "../x.png" and
    // is refused, while "a/../x.png" becomes "x.png" and passes.
    const QString clean = QDir::cleanPath(path);
    if (QDir::isAbsolutePath(path) || clean == u".." || clean.startsWith(QStringLiteral("../"))) {
        fail(name, QStringLiteral("%1 の図「%2」は問題集のフォルダの中を指す相対パスで書きます").arg(name, path));
        return {};
    }
    // A file's problem is reported for every row that names it.
    if (!m_figures.contains(clean)) {
        // Each file is read and decoded once per checker, keyed by its cleaned path, so "./a.png"
        // and "a.png" share an entry.
        QFile file(m_folder.filePath(clean));
        const QFileInfo info(file.fileName());
        QByteArray bytes;
        QString problem;
        // The order matters: the place and the size are tested before the file is opened, so an
        // oversized file is never read into memory. The size shown is rounded up, 1025 bytes being
        // 2 KB.
        if (!info.isFile())
            problem = QStringLiteral("がありません");
        else if (!insideFolder(info))
            problem = QStringLiteral("は問題集のフォルダの外を指しています (リンクの先が外にあります)");
        else if (info.size() > kMaxFigureBytes)
            problem = QStringLiteral("はファイルが大きすぎます (%1 KB、上限 %2 KB)")
                          .arg((info.size() + 1023) / 1024)
                          .arg(kMaxFigureBytes / 1024);
        else if (!file.open(QIODevice::ReadOnly))
            problem = QStringLiteral("を読めません: %1").arg(file.errorString());
        else if (const QString why = m_imageCheck(bytes = file.readAll()); !why.isEmpty())
            problem = QStringLiteral("は PNG 画像として読めません: %1").arg(why);
        // Both maps are filled together. A failed file is entered with empty bytes, so the next
        // row that names it gets the stored problem without another read.
        m_figures.insert(clean, problem.isEmpty() ? bytes : QByteArray());
        m_figureProblems.insert(clean, problem);
    }
    if (const QString problem = m_figureProblems.value(clean); !problem.isEmpty()) {
        fail(name, QStringLiteral("%1 の図「%2」").arg(name, path) + problem);
        return {};
    }
    return m_figures.value(clean);
}

// The file itself, links followed, lies in the bank folder: a link may not carry a figure in from
// anywhere on the disk.
bool RowChecker::insideFolder(const QFileInfo &info) const
{
    const QString folder = QFileInfo(m_folder.path()).canonicalFilePath();
    const QString file = info.canonicalFilePath();
    // The added slash keeps a neighbour out: "/data/bank2/a.png" begins with "/data/bank" but not
    // with "/data/bank/". canonicalFilePath is empty for a path that does not exist, and an empty
    // folder would let every absolute path match.
    return !folder.isEmpty() && file.startsWith(folder + u'/');
}

} // namespace mirevo::bankfile
